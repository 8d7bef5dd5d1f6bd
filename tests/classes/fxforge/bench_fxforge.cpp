// Play pressed with 20 tracks of 3 minutes each (44.1 kHz stereo, eight clips each),
// to the first sample that leaves the audio device's mixer, heard through the capture
// backend. Play joins every track into a new buffer before the first player starts,
// so the copy of the 20 tracks' clips into new memory is the row beside it.
#include "fxforge_rig.h"
#include "rig_benchmarks.h"

#include <audio/audio.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <classes/sound/sound.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mcc/lamp.h>
#include <memory>
#include <muimaster/muitest.h>
#include <support/capture_growth.h>
#include <support/temp_folder.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

constexpr ULONG kRate = 44100;
constexpr ULONG kSeconds = 180;
constexpr ULONG kClips = 8;
constexpr std::size_t kClipBytes = std::size_t{kRate} * kSeconds / kClips * 4;

std::unique_ptr<fxtest::MixerRig> rig;

// A mixer whose 20 tracks are on, each with eight clips of 22.5 s.
fxtest::MixerRig& Rig()
{
    if (!rig) {
        rig = std::make_unique<fxtest::MixerRig>();
        const std::vector<UBYTE> pcm = fxtest::PatternPcm(kClipBytes / 4, 2);
        for (ULONG track = 0; track < FXFORGE_TRACKS; ++track) {
            for (ULONG clip = 0; clip < kClips; ++clip) {
                fxtest::AddClip(rig->lanes[track],
                                fxtest::NewClip(rig->mixer, rig->lanes[track], pcm, kRate, 2));
            }
            rig->TrackOn(track);
        }
    }
    return *rig;
}

// Two untimed runs come first, for Play and for its anchor alike: the first buffers a
// process fills take memory the system has not used lately, and on a virtual machine
// its host then pays for every page (Play's first two took some 250 ms more there).
constexpr int kWarmUps = 2;

// Play pressed, to its first frame in the capture: seconds in all and in the Play
// method itself (the main task).
std::pair<double, double> PlayToFirstFrame(fxtest::MixerRig& rig, const std::string& capture)
{
    const std::size_t before = StartCaptureDevice(capture);
    const auto start = std::chrono::steady_clock::now();
    SetAttrs(rig.playLamp, MUIA_Lamp_State, 1, TAG_DONE);
    DoMethod(rig.mixer, MUIM_Fxforge_Play);
    const auto played = std::chrono::steady_clock::now();
    while (!CaptureSoundedAfter(capture, before)) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const auto end = std::chrono::steady_clock::now();
    DoMethod(rig.mixer, MUIM_Fxforge_Stop);
    SetAttrs(rig.playLamp, MUIA_Lamp_State, 0, TAG_DONE);
    rig.Serve(20);
    return {std::chrono::duration<double>(end - start).count(),
            std::chrono::duration<double>(played - start).count()};
}

void BM_PlayTwentyTracksOfThreeMinutes(benchmark::State& state)
{
    fxtest::MixerRig& rig = Rig();
    const testsupport::TempFolder folder;
    if (folder.Path().empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string capture = folder / "capture.wav";
    for (int i = 0; i < kWarmUps; ++i) {
        PlayToFirstFrame(rig, capture);
    }
    double playMs = 0;
    for (auto _ : state) {
        const auto [all, inPlay] = PlayToFirstFrame(rig, capture);
        state.SetIterationTime(all);
        // How much of it the Play method itself takes, in the main task.
        playMs += inPlay * 1000;
    }
    state.counters["in_Play_ms"] = playMs / static_cast<double>(state.iterations());
    AudioDeviceShutdown();
    setenv("HARMOREL_AUDIO", "null", 1);
}
BENCHMARK(BM_PlayTwentyTracksOfThreeMinutes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// The copy alone: the same clips' bytes into new buffers, as Play does it, while the
// last ones are still held (by the players) and go once the new ones are filled.
void BM_CopyTwentyTracks(benchmark::State& state)
{
    fxtest::MixerRig& rig = Rig();
    std::vector<UBYTE*> previous;
    auto copy = [&] {
        std::vector<UBYTE*> tracks;
        for (Object* lane : rig.lanes) {
            auto* buffer = static_cast<UBYTE*>(std::calloc(kClipBytes * kClips, 1));
            UBYTE* at = buffer;
            for (Object* clip : fxtest::Clips(lane)) {
                const auto length = static_cast<std::size_t>(fxtest::Attr(clip, MUIA_Sound_Length));
                std::memcpy(at, reinterpret_cast<const UBYTE*>(fxtest::Attr(clip, MUIA_Sound_Data)),
                            length);
                at += length;
            }
            benchmark::DoNotOptimize(buffer);
            tracks.push_back(buffer);
        }
        for (UBYTE* buffer : previous) {
            std::free(buffer);
        }
        previous = tracks;
    };
    for (int i = 0; i < kWarmUps; ++i) {
        copy();
    }
    for (auto _ : state) {
        copy();
    }
    for (UBYTE* buffer : previous) {
        std::free(buffer);
    }
}
BENCHMARK(BM_CopyTwentyTracks)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return RunRigBenchmarks(argc, argv, [] { rig.reset(); });
}

// The drum pad's speed: from a function key reaching the main task, or a note-on put
// into a MIDI input's cluster, to the sample's first frame leaving the mixer (beside a
// bare stream started on the same device, the device's own buffer time), and the CPU that nine pads
// take when each is hit 20 times a second (beside the same time with no hits).
#include "drum_rig.h"

#include <audio/audio.h>
#include <benchmark/benchmark.h>
#include <camd/camd.h>
#include <chrono>
#include <classes/midi/midi.h>
#include <classes/player/player.h>
#include <fstream>
#include <muimaster/input.h>
#include <muimaster/muitest.h>
#include <support/capture_growth.h>
#include <support/temp_folder.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr CONST_STRPTR kCluster = "Bench Pads.in";
constexpr UBYTE kBassDrum = 36; // General MIDI's bass drum: drum slot 5, the pad of F1
constexpr int kBassDrumSlot = 4;

// Nine pads with ten real players each, all in one open window; the sound is 0.1 s.
struct Band {
    Object* app = nullptr;
    Object* window = nullptr;
    std::vector<Object*> pads;
    Object* midi = nullptr;
    MidiNode* sender = nullptr;
    MidiLink* out = nullptr;
    std::vector<UBYTE> pcm;
    drumtest::Folder folder;

    Band()
    {
        pcm = drumtest::WriteWav(folder / "hit.wav", 4410, 44100, 2);
        Object* group = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, TAG_DONE);
        std::vector<std::vector<Object*>> voices;
        for (int p = 0; p < 9; ++p) {
            const std::string label = "F" + std::to_string(p + 1);
            Object* pad = MUI_NewObject(MUIC_Drum, MUIA_Drum_Key, label.c_str(), MUIA_Drum_Width,
                                        40, MUIA_Drum_Height, 40, TAG_DONE);
            DoMethod(group, OM_ADDMEMBER, pad);
            pads.push_back(pad);
            voices.emplace_back();
            for (ULONG v = 0; v < DRUM_VOICES; ++v) {
                Object* player = MUI_NewObject(MUIC_Player, MUIA_ShowMe, FALSE, TAG_DONE);
                DoMethod(group, OM_ADDMEMBER, player);
                voices.back().push_back(player);
            }
        }
        midi = MUI_NewObject(MUIC_Midi, MUIA_ShowMe, FALSE, MUIA_Midi_Cluster, kCluster, TAG_DONE);
        DoMethod(group, OM_ADDMEMBER, midi);
        window = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Band", MUIA_Window_RootObject,
                               group, TAG_DONE);
        app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Drumbench",
                            MUIA_Application_Window, window, TAG_DONE);
        for (int p = 0; p < 9; ++p) {
            for (ULONG v = 0; v < DRUM_VOICES; ++v) {
                SetAttrs(pads[p], DrumVoiceTag(v), voices[p][v], TAG_DONE);
            }
            DoMethod(pads[p], MUIM_Drum_Load, (folder / "hit.wav").c_str());
        }
        // Only the bass drum's slot matters here: it hits the first pad.
        SetAttrs(midi, MUIA_Midi_Drum1 + kBassDrumSlot, pads[0], TAG_DONE);
        sender = CreateMidi(TAG_DONE);
        out = AddMidiLink(sender, MLTYPE_Sender, MLINK_Location, kCluster, TAG_DONE);
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
        MuiTestProcess(app);
    }
};

Band& TheBand()
{
    static Band band;
    return band;
}

// Runs `start` with the capture device open and silent, and times it to the first
// frame that is not silence.
template <typename Start, typename Serve = void (*)()>
void TimeToFirstFrame(
    benchmark::State& state, Start start, Serve serve = [] {})
{
    const testsupport::TempFolder folder;
    if (folder.Path().empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string capture = folder / "capture.wav";
    StartCaptureDevice(capture);
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150)); // the last one ended
        const std::size_t before = CaptureFileSize(capture);
        const auto begun = Clock::now();
        start();
        while (!CaptureSoundedAfter(capture, before)) {
            serve();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begun).count());
    }
    AudioDeviceShutdown();
    setenv("HARMOREL_AUDIO", "null", 1);
}

void BM_PadKeyToFirstFrame(benchmark::State& state)
{
    Band& band = TheBand();
    TimeToFirstFrame(state, [&] {
        MuiTestRawKey(band.window, 0x50, IEQUALIFIER_RELATIVEMOUSE);
        MuiTestProcess(band.app);
        MuiTestRawKey(band.window, 0xD0, IEQUALIFIER_RELATIVEMOUSE);
        MuiTestProcess(band.app);
    });
}
BENCHMARK(BM_PadKeyToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// A note-on reaches the pad through the input's receiver process and the push-method
// queue, which the main task serves while it waits.
void BM_MidiNoteToFirstFrame(benchmark::State& state)
{
    Band& band = TheBand();
    if (band.out == nullptr) {
        state.SkipWithError("no MIDI link");
        return;
    }
    TimeToFirstFrame(
        state,
        [&] {
            PutMidi(band.out, ULONG{0x99} << 24 | ULONG{kBassDrum} << 16 | ULONG{100} << 8);
            PutMidi(band.out, ULONG{0x89} << 24 | ULONG{kBassDrum} << 16);
        },
        [&] { MuiTestProcess(band.app); });
}
BENCHMARK(BM_MidiNoteToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// The device's own part: the same sound started as a bare stream.
void BM_BareStreamToFirstFrame(benchmark::State& state)
{
    Band& band = TheBand();
    AudioStream* stream = nullptr;
    TimeToFirstFrame(state, [&] {
        AudioStreamStop(stream);
        AudioStreamDesc desc;
        desc.data = band.pcm.data();
        desc.bytes = band.pcm.size();
        stream = AudioStreamStart(desc);
    });
    AudioStreamStop(stream);
}
BENCHMARK(BM_BareStreamToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Two seconds of the band; the figure is the CPU time the process took in them.
void Roll(benchmark::State& state, bool hits)
{
    Band& band = TheBand();
    setenv("HARMOREL_AUDIO", "null", 1);
    for (auto _ : state) {
        const double cpu = CpuSeconds();
        const auto begun = Clock::now();
        for (int step = 0; step < 40; ++step) { // 20 a second for 2 s
            if (hits) {
                for (Object* pad : band.pads) {
                    DoMethod(pad, MUIM_Drum_Trigger, 127);
                    DoMethod(pad, MUIM_Drum_Trigger, 0);
                }
            }
            MuiTestProcess(band.app);
            std::this_thread::sleep_until(begun + std::chrono::milliseconds(50 * (step + 1)));
        }
        state.SetIterationTime(CpuSeconds() - cpu);
    }
}

void BM_NinePadsAt20HitsASecond(benchmark::State& state)
{
    Roll(state, true);
}
BENCHMARK(BM_NinePadsAt20HitsASecond)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void BM_NinePadsIdle(benchmark::State& state)
{
    Roll(state, false);
}
BENCHMARK(BM_NinePadsIdle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

// A 3-minute MP3 loaded into eight clips of a running track mixer, as the "Add" button
// loads it: the decode, the clips' copies and their tiles, all within the Load method.
// Beside it the lame tool decoding the same file as a command.
#include "fxforge_rig.h"
#include "rig_benchmarks.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <support/bench_mp3.h>
#include <support/bench_rounds.h>
#include <support/temp_folder.h>

namespace {

using testsupport::TempFolder;

std::unique_ptr<TempFolder> folder;
std::unique_ptr<fxtest::MixerRig> rig;

const std::string& Mp3()
{
    static const std::string path = [] {
        folder = std::make_unique<TempFolder>();
        return BenchMp3(folder->Path());
    }();
    return path;
}

// The clips a load added go again, for the next load to start from an empty lane.
void RemoveClips(fxtest::MixerRig& r)
{
    Object* lane = r.lanes[0];
    const std::vector<Object*> clips = fxtest::Clips(lane);
    DoMethod(lane, MUIM_Group_InitChange);
    for (Object* clip : clips) {
        DoMethod(lane, OM_REMMEMBER, clip);
        MUI_DisposeObject(clip);
    }
    DoMethod(lane, MUIM_Group_ExitChange);
}

void BM_LoadEightClipsOfThreeMinutes(benchmark::State& state)
{
    if (Mp3().empty()) {
        state.SkipWithError("sox and lame could not make the MP3");
        return;
    }
    if (!rig) {
        rig = std::make_unique<fxtest::MixerRig>(true);
        rig->TrackOn(0);
        fxtest::ExpectRequests();
    }
    for (auto _ : state) {
        DoMethod(rig->mixer, MUIM_Fxforge_Load, Mp3().c_str());
        state.PauseTiming();
        if (fxtest::Clips(rig->lanes[0]).size() != 8) {
            state.SkipWithError("the file did not become eight clips");
            break;
        }
        RemoveClips(*rig);
        state.ResumeTiming();
    }
}

void LameDecode(benchmark::State& state)
{
    if (Mp3().empty()) {
        state.SkipWithError("sox and lame could not make the MP3");
        return;
    }
    const std::string command =
        "lame --quiet --decode '" + Mp3() + "' '" + folder->Path() + "/decoded.wav'";
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::system(command.c_str()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The load and the command in turn, round after round.
    RegisterRounds({{"BM_LoadEightClipsOfThreeMinutes", BM_LoadEightClipsOfThreeMinutes},
                    {"LameDecode", LameDecode}},
                   7, [](benchmark::internal::Benchmark* bench) {
                       bench->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
                   });
    return RunRigBenchmarks(argc, argv, [] {
        rig.reset();
        folder.reset();
    });
}

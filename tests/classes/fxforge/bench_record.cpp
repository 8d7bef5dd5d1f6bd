// One feed into a running take: a drum hit of 0.5 s of 44100 Hz stereo added at the
// clock's place, and one of 22050 Hz mono in the take's form, which the take converts
// at the sample's first feed (a new sample at every feed shows what that costs);
// beside a plain copy of the same bytes.
#include "fxforge_rig.h"
#include "rig_benchmarks.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr ULONG kFrames = 22050; // 0.5 s

std::unique_ptr<fxtest::MixerRig> rig;

// A mixer recording on its first track.
fxtest::MixerRig& Recording()
{
    if (!rig) {
        rig = std::make_unique<fxtest::MixerRig>();
        rig->TrackOn(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(110));
        DoMethod(rig->mixer, MUIM_Fxforge_Record);
        rig->Serve(1);
    }
    return *rig;
}

// Stamps a number into the sample's first frames, never the same twice in the
// process: the take keeps the samples it converted, by their bytes, so a sample it has
// seen before (in an earlier repetition of the same benchmark) costs nothing.
void MakeNew(std::vector<UBYTE>& pcm)
{
    static std::uint64_t stamp = 0;
    ++stamp;
    std::memcpy(pcm.data(), &stamp, sizeof(stamp));
}

void Feed(benchmark::State& state, ULONG rate, ULONG channels, bool newEachTime = false)
{
    fxtest::MixerRig& rig = Recording();
    auto pcm = fxtest::PatternPcm(kFrames * rate / 44100, channels);
    for (auto _ : state) {
        if (newEachTime) {
            MakeNew(pcm);
        }
        DoMethod(rig.mixer, MUIM_Fxforge_RecordFeed, pcm.data(), pcm.size(), rate, channels);
    }
}

void BM_RecordFeed(benchmark::State& state)
{
    Feed(state, 44100, 2);
}
BENCHMARK(BM_RecordFeed)->Unit(benchmark::kMicrosecond);

void BM_RecordFeedMono22050(benchmark::State& state)
{
    Feed(state, 22050, 1);
}
BENCHMARK(BM_RecordFeedMono22050)->Unit(benchmark::kMicrosecond);

void BM_RecordFeedMono22050New(benchmark::State& state)
{
    Feed(state, 22050, 1, true);
}
BENCHMARK(BM_RecordFeedMono22050New)->Unit(benchmark::kMicrosecond);

void BM_CopyFeed(benchmark::State& state)
{
    const auto pcm = fxtest::PatternPcm(kFrames, 2);
    std::vector<UBYTE> take(pcm.size());
    for (auto _ : state) {
        std::memcpy(take.data(), pcm.data(), pcm.size());
        benchmark::DoNotOptimize(take.data());
    }
}
BENCHMARK(BM_CopyFeed)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunRigBenchmarks(argc, argv, [] { rig.reset(); });
}

// Decoding a 3-minute MP3 through the framework, the pull the loaders make, beside the
// lame tool decoding the same file as a command. Needs sox and lame.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <reggae/reggae.h>
#include <support/bench_mp3.h>
#include <support/temp_folder.h>

namespace {

using testsupport::TempFolder;

// Members initialize in order, so the folder exists before BenchMp3 writes into it; an empty path
// means the MP3 could not be made.
struct Fixture {
    TempFolder folder;
    std::string mp3 = BenchMp3(folder.Path());
    bool ok = !mp3.empty();
};

// A function-local static, so the MP3 is made once at first use and shared by both benchmarks.
Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

void FrameworkDecode(benchmark::State& state)
{
    Fixture& f = TheFixture();
    if (!f.ok) {
        state.SkipWithError("sox and lame could not make the MP3");
        return;
    }
    // Each iteration times the whole round: opening the decoder, allocating, one pull of
    // everything, and disposing.
    for (auto _ : state) {
        LONG error = 0;
        Object* decoder = ReggaeNewDecoder(RGA_StreamClass, "file.stream", RGA_StreamPath,
                                           f.mp3.c_str(), RGA_ErrorSlot, &error);
        UQUAD frames = 0;
        ULONG channels = 0;
        DoMethod(decoder, RGM_GetPortAttr, 0, RGA_Frames, &frames);
        DoMethod(decoder, RGM_GetPortAttr, 0, RGA_Channels, &channels);
        // Two bytes per 16-bit sample: 1000 stereo frames need 4000 bytes.
        const auto total = ULONG(frames * channels * 2);
        APTR buffer = ReggaeAllocBuffer(total);
        benchmark::DoNotOptimize(DoMethod(decoder, RGM_Pull, 0, buffer, total));
        ReggaeFreeBuffer(buffer);
        DisposeObject(decoder);
    }
}

void LameDecode(benchmark::State& state)
{
    Fixture& f = TheFixture();
    if (!f.ok) {
        state.SkipWithError("sox and lame could not make the MP3");
        return;
    }
    const std::string out = f.folder / "decoded.wav";
    // Built once; each iteration starts a shell that runs lame to completion.
    const std::string command = "lame --quiet --decode '" + f.mp3 + "' '" + out + "'";
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::system(command.c_str()));
    }
}

} // namespace

// Wall time is measured because lame's work runs in a child process; five fixed iterations keep
// each run to a few decodes.
BENCHMARK(FrameworkDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(LameDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_MAIN();

// The cost of making the eight clips of a 3-minute stereo file (44.1 kHz): each
// copies its eighth of the PCM and draws its 2,250-pixel tile. A copy alone of the
// same bytes is the row beside it.
#include <benchmark/benchmark.h>
#include <classes/sound/sound.h>
#include <cstring>
#include <muimaster/mui.h>
#include <vector>

namespace {

constexpr ULONG kRate = 44100;
constexpr ULONG kSeconds = 180;
constexpr int kClips = 8;
// 100 pixels a second of sound.
constexpr ULONG kClipWidth = kSeconds * 100 / kClips;
constexpr ULONG kClipHeight = 50;

// An eighth of the file, stereo, with as much detail as music has at a tile's step.
std::vector<UBYTE> Eighth()
{
    std::vector<UBYTE> pcm(std::size_t{kRate} * kSeconds / kClips * 4);
    ULONG seed = 12345;
    for (UBYTE& byte : pcm) {
        seed = seed * 1103515245 + 12345;
        byte = static_cast<UBYTE>(seed >> 16);
    }
    return pcm;
}

void BM_EightClipsOfThreeMinutes(benchmark::State& state)
{
    std::vector<UBYTE> pcm = Eighth();
    PcmBufferDesc desc{pcm.data(), ULONG(pcm.size())};
    for (auto _ : state) {
        Object* clips[kClips];
        for (Object*& clip : clips) {
            clip = MUI_NewObject(MUIC_Sound, MUIA_Sound_Data, &desc, MUIA_Sound_Channels, 2,
                                 MUIA_Sound_Rate, kRate, MUIA_Sound_Bits, 16, MUIA_Sound_Width,
                                 kClipWidth, MUIA_Sound_Height, kClipHeight, TAG_DONE);
        }
        state.PauseTiming();
        for (Object* clip : clips) {
            MUI_DisposeObject(clip);
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(pcm.size()) * kClips);
}
BENCHMARK(BM_EightClipsOfThreeMinutes)->Unit(benchmark::kMillisecond);

void BM_CopyEightClips(benchmark::State& state)
{
    std::vector<UBYTE> pcm = Eighth();
    for (auto _ : state) {
        std::vector<UBYTE> copies[kClips];
        for (auto& copy : copies) {
            copy.resize(pcm.size());
            std::memcpy(copy.data(), pcm.data(), pcm.size());
            benchmark::DoNotOptimize(copy.data());
        }
        state.PauseTiming();
        for (auto& copy : copies) {
            std::vector<UBYTE>().swap(copy);
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(pcm.size()) * kClips);
}
BENCHMARK(BM_CopyEightClips)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

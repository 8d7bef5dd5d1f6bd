// The mixer's cost: N simultaneous voices rendered offline in the device's blocks,
// CPU time against the length of the sound made ("core_share" 0.05 = 5 % of one
// core while playing).
#include <audio/mixer.h>
#include <benchmark/benchmark.h>
#include <ctime>
#include <support/sound_check.h>

namespace {

// Frames per Render call; out holds BLOCK * 2 samples for interleaved stereo.
constexpr ULONG BLOCK = 512;
constexpr double SECONDS_PER_ITERATION = 1.0;

// Thread CPU time counts only this thread's work, not time spent waiting.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Source {
    std::vector<UBYTE> pcm;
    ULONG rate;
    ULONG channels;
};

// Long enough that no voice ends during a run (the voices share their data).
const Source& SourceOf(ULONG rate, ULONG channels)
{
    // Sources are made once per rate and channel pair and kept for the process, so that voices of
    // one kind share their data.
    static std::vector<Source*> made;
    for (Source* s : made) {
        if (s->rate == rate && s->channels == channels) {
            return *s;
        }
    }
    auto* s = new Source{soundcheck::Tone(440.0, rate, channels, rate * 12, 0.01), rate, channels};
    made.push_back(s);
    return *s;
}

void Mix(benchmark::State& state, const std::vector<std::pair<ULONG, ULONG>>& kinds)
{
    // The voice count comes from Arg, either 20 or 210.
    const auto voices = static_cast<std::size_t>(state.range(0));
    AudioMixer mixer;
    for (std::size_t i = 0; i < voices; ++i) {
        const Source& source =
            SourceOf(kinds[i % kinds.size()].first, kinds[i % kinds.size()].second);
        AudioStreamDesc desc;
        desc.data = source.pcm.data();
        desc.bytes = source.pcm.size();
        desc.rate = source.rate;
        desc.channels = source.channels;
        desc.gain = 0.9f;
        mixer.Add(desc);
    }
    std::vector<std::int16_t> out(BLOCK * 2);
    const ULONG framesPerIteration = ULONG(kAudioDeviceRate * SECONDS_PER_ITERATION);
    double cpu = 0.0;
    double sound = 0.0;
    for (auto _ : state) {
        const double began = ThreadCpuSeconds();
        // Steps in whole blocks, so the last block may run past framesPerIteration by up to BLOCK
        // - 1 frames.
        for (ULONG done = 0; done < framesPerIteration; done += BLOCK) {
            mixer.Render(out.data(), BLOCK);
        }
        cpu += ThreadCpuSeconds() - began;
        sound += SECONDS_PER_ITERATION;
        // Keeps the rendered output observed, so that the rendering cannot be optimised away.
        benchmark::DoNotOptimize(out.data());
    }
    // CPU seconds over seconds of sound: 0.5 s of CPU for 10 iterations of 1 s gives 0.05.
    state.counters["core_share"] = cpu / sound;
}

void AtDeviceRate(benchmark::State& state)
{
    Mix(state, {{44100, 2}});
}

void MixedRates(benchmark::State& state)
{
    Mix(state, {{44100, 2}, {48000, 2}, {22050, 1}});
}

} // namespace

// A fixed 10 iterations per voice count, so every run renders the same length of sound.
BENCHMARK(AtDeviceRate)->Arg(20)->Arg(210)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(MixedRates)->Arg(20)->Arg(210)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

// Decoding a 3-minute MP3 (made with lame from a generated tone) through the
// framework, beside the lame tool decoding the same file. Needs lame.

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <reggae/reggae.h>
#include <sndfile.h>
#include <support/temp_folder.h>
#include <vector>

namespace {

using testsupport::TempFolder;

// At 44100 Hz, 180 seconds come to 7,938,000 frames.
constexpr int RATE = 44100;
constexpr int SECONDS = 180;

// Writes the tone as a 16-bit stereo WAV in a temporary folder, then has lame turn it into a 192
// kbit/s MP3; `ok` is set only when lame exits with 0, and stays false if the WAV cannot be
// opened.
struct Fixture {
    TempFolder folder;
    std::string mp3;
    bool ok = false;

    Fixture()
    {
        const std::string wav = folder / "tone.wav";
        mp3 = folder / "tone.mp3";
        SF_INFO info{};
        info.samplerate = RATE;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(wav.c_str(), SFM_WRITE, &info);
        if (!file) {
            return;
        }
        // One second of interleaved stereo: 88200 samples, written out and reused for each of the
        // 180 seconds.
        std::vector<short> second(RATE * 2);
        for (int s = 0; s < SECONDS; ++s) {
            for (int i = 0; i < RATE; ++i) {
                // The frame index peaks at 179 * 44100 + 44099 = 7,937,999, well inside an int.
                const double t = double(s * RATE + i) / RATE;
                // A chord that moves, so the encoder has some work.
                const double v = 0.3 * std::sin(2 * M_PI * 440 * t) +
                                 0.2 * std::sin(2 * M_PI * (554 + 20 * std::sin(t)) * t);
                // The two sines add to at most 0.5 in magnitude, so the scaled value stays within
                // a short.
                second[2 * i] = second[2 * i + 1] = short(v * 32767);
            }
            sf_writef_short(file, second.data(), RATE);
        }
        sf_close(file);
        // The paths are single-quoted for the shell, so spaces in them do no harm.
        ok = std::system(("lame --quiet -b 192 '" + wav + "' '" + mp3 + "'").c_str()) == 0;
    }
};

// A function-local static: the MP3 is made once, on the first benchmark that asks, and both
// benchmarks share it.
Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

void FrameworkDecode(benchmark::State& state)
{
    Fixture& f = TheFixture();
    if (!f.ok) {
        state.SkipWithError("lame could not make the MP3");
        return;
    }
    // Each iteration builds a decoder, reads port 0's frame and channel counts, and pulls the
    // whole stream into one buffer of 16-bit samples: about 7,938,000 frames * 2 * 2 = 31,752,000
    // bytes, within a ULONG.
    for (auto _ : state) {
        LONG error = 0;
        Object* decoder = ReggaeNewDecoder(RGA_StreamClass, "file.stream", RGA_StreamPath,
                                           f.mp3.c_str(), RGA_ErrorSlot, &error);
        UQUAD frames = 0;
        ULONG channels = 0;
        DoMethod(decoder, RGM_GetPortAttr, 0, RGA_Frames, &frames);
        DoMethod(decoder, RGM_GetPortAttr, 0, RGA_Channels, &channels);
        const auto total = ULONG(frames * channels * 2);
        APTR buffer = ReggaeAllocBuffer(total);
        // Keeps the pull's result live so that the call is not optimized away.
        benchmark::DoNotOptimize(DoMethod(decoder, RGM_Pull, 0, buffer, total));
        ReggaeFreeBuffer(buffer);
        DisposeObject(decoder);
    }
}

void LameDecode(benchmark::State& state)
{
    Fixture& f = TheFixture();
    if (!f.ok) {
        state.SkipWithError("lame could not make the MP3");
        return;
    }
    // Each run overwrites the same decoded file.
    const std::string out = f.folder / "decoded.wav";
    const std::string command = "lame --quiet --decode '" + f.mp3 + "' '" + out + "'";
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::system(command.c_str()));
    }
}

} // namespace

// Real time is measured because lame decodes in a child process, whose CPU time the benchmark's
// own clock would not count; 5 runs each keep the 3-minute decodes short.
BENCHMARK(FrameworkDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(LameDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_MAIN();

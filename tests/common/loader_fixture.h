// Sound files for the loader's tests, made on the spot, and the loader's result read
// back as host-order samples.
#pragma once

#include <cmath>
#include <common/soundloader.h>
#include <cstdint>
#include <exec/exec.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <string>
#include <support/media_test.h>
#include <support/pcm.h>
#include <support/sound_file.h>
#include <support/temp_folder.h>
#include <support/tone.h>
#include <vector>

namespace loadertest {

// A ramp with some noise in it, different on every channel, so that swapped channels
// or bytes show.
inline std::vector<std::int16_t> Signal(int channels, int frames)
{
    std::vector<std::int16_t> samples(std::size_t(frames) * channels);
    std::uint32_t seed = 12345;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            seed = seed * 1664525u + 1013904223u;
            const int v = ((i * 37 + c * 5000) % 40000) - 20000 + int(seed >> 28);
            samples[std::size_t(i) * channels + c] = static_cast<std::int16_t>(v);
        }
    }
    return samples;
}

// A sine, the same on every channel, for the lossy formats.
inline std::vector<std::int16_t> Sine(int rate, int channels, int frames)
{
    std::vector<std::int16_t> samples(std::size_t(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        const double v = 12000.0 * std::sin(2.0 * M_PI * 440.0 * i / rate);
        for (int c = 0; c < channels; ++c) {
            samples[std::size_t(i) * channels + c] = static_cast<std::int16_t>(std::lround(v));
        }
    }
    return samples;
}

// A sine of `frequency` Hz and `amplitude` on one channel of interleaved samples, added
// to what is there.
inline void AddTone(std::vector<std::int16_t>& samples, int channels, int channel, double frequency,
                    int rate, double amplitude)
{
    for (std::size_t i = 0; i < samples.size() / std::size_t(channels); ++i) {
        const double v = amplitude * std::sin(2.0 * M_PI * frequency * double(i) / rate);
        std::int16_t& s = samples[i * channels + channel];
        s = static_cast<std::int16_t>(std::lround(s + v));
    }
}

using testsupport::ToneAmplitude;

inline std::vector<std::int16_t> Samples(const LoadedSound& sound, ULONG bytes)
{
    return testsupport::HostSamples(sound.data, bytes);
}

// A record the loader must leave alone when it fails.
inline LoadedSound Sentinel()
{
    LoadedSound sound{};
    sound.data = reinterpret_cast<UBYTE*>(0x5EED);
    sound.length = 0x5EED;
    return sound;
}

// Every load of a test goes to a pool of its own, which is checked empty at the end.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override { pool_ = CreatePool(MEMF_CLEAR, 100000, 50000); }
    void TearDown() override
    {
        DeletePool(pool_);
        ExecResetLibraries();
    }

    testsupport::TempFolder folder_;
    APTR pool_ = nullptr;
};

} // namespace loadertest

// Helpers of the sound tests: tones as big-endian PCM, the capture file read back,
// and the frequency of a tone measured from its zero crossings.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exec/types.h>
#include <sndfile.h>
#include <string>
#include <support/pcm.h>
#include <vector>

namespace soundcheck {

// A sine of `frequency` Hz, `amplitude` of full scale, the same on every channel,
// as signed big-endian PCM of `bits` bits.
inline std::vector<UBYTE> Tone(double frequency, ULONG rate, ULONG channels, ULONG frames,
                               double amplitude = 0.5, ULONG bits = 16)
{
    const ULONG bytes = bits / 8;
    std::vector<UBYTE> pcm(std::size_t{frames} * channels * bytes);
    UBYTE* p = pcm.data();
    for (ULONG i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2.0 * M_PI * frequency * i / rate);
        const auto s = static_cast<std::int32_t>(std::lround(v * 2147483647.0));
        for (ULONG c = 0; c < channels; ++c) {
            for (ULONG b = 0; b < bytes; ++b) {
                *p++ = static_cast<UBYTE>(static_cast<std::uint32_t>(s) >> (24 - 8 * b));
            }
        }
    }
    return pcm;
}

using testsupport::BigEndian16;

struct Sound {
    bool ok = false;
    int rate = 0;
    int channels = 0;
    int format = 0;                    // libsndfile's SF_FORMAT_* of the file
    std::vector<std::int16_t> samples; // interleaved
    std::size_t Frames() const { return channels ? samples.size() / channels : 0; }
};

inline Sound ReadSound(const std::string& path)
{
    Sound sound;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        return sound;
    }
    sound.rate = info.samplerate;
    sound.channels = info.channels;
    sound.format = info.format;
    sound.samples.resize(static_cast<std::size_t>(info.frames) * info.channels);
    sound.ok = sf_readf_short(file, sound.samples.data(), info.frames) == info.frames;
    sf_close(file);
    return sound;
}

// The first and one past the last frame whose sample on `channel` exceeds
// `threshold` in magnitude; {0, 0} for silence.
inline std::pair<std::size_t, std::size_t> SoundingSpan(const Sound& sound, int channel = 0,
                                                        int threshold = 64)
{
    std::size_t first = 0;
    std::size_t end = 0;
    bool found = false;
    for (std::size_t i = 0; i < sound.Frames(); ++i) {
        if (std::abs(sound.samples[i * sound.channels + channel]) > threshold) {
            if (!found) {
                first = i;
                found = true;
            }
            end = i + 1;
        }
    }
    return {first, end};
}

// The frequency of a tone in frames [begin, end) of one channel, from the spacing of
// its upward zero crossings (placed between samples by linear interpolation).
inline double Frequency(const std::int16_t* interleaved, int channels, int channel,
                        std::size_t begin, std::size_t end, int rate)
{
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (std::size_t i = begin + 1; i < end; ++i) {
        const double a = interleaved[(i - 1) * channels + channel];
        const double b = interleaved[i * channels + channel];
        if (a < 0.0 && b >= 0.0) {
            const double at = double(i - 1) + (-a) / (b - a);
            if (first < 0.0) {
                first = at;
            }
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2) {
        return 0.0;
    }
    return (crossings - 1) * double(rate) / (last - first);
}

} // namespace soundcheck

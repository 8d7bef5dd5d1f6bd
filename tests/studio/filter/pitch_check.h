// Measuring the pitch of a shifted tone: the strongest frequency near the expected
// one, scanned finely with the Goertzel filter over one channel of 16-bit big-endian
// PCM. A neighbouring key lies 6 % away, so a scan of +-10 % tells them apart.
#pragma once

#include <cmath>
#include <exec/types.h>
#include <support/pcm.h>
#include <support/sound_check.h>
#include <vector>

namespace pitchcheck {

inline double Power(const UBYTE* pcm, std::size_t frames, int channels, double frequency,
                    double rate)
{
    const double w = 2.0 * M_PI * frequency / rate;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double x = soundcheck::BigEndian16(pcm + i * channels * 2);
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// The frequency of one channel from its upward zero crossings.
inline double Peak(const UBYTE* pcm, std::size_t bytes, int channels, double expected, double rate)
{
    const std::size_t frames = bytes / (2 * channels);
    const std::vector<std::int16_t> samples = testsupport::HostSamples(pcm, frames * channels * 2);
    return soundcheck::Frequency(samples.data(), channels, 0, 0, frames, int(rate));
}

} // namespace pitchcheck

// Measuring a tone in interleaved host-order samples.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

// The amplitude (in sample units) of the `frequency` component of one channel over
// frames [begin, end), by a Hann-windowed single-bin transform: tones a few bins away
// hardly reach it.
inline double ToneAmplitude(const std::vector<std::int16_t>& samples, int channels, int channel,
                            double frequency, int rate, std::size_t begin, std::size_t end)
{
    double re = 0.0;
    double im = 0.0;
    double weights = 0.0;
    const std::size_t n = end - begin;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n - 1));
        const double s = samples[(begin + i) * channels + channel];
        const double phase = 2.0 * M_PI * frequency * double(i) / rate;
        re += w * s * std::cos(phase);
        im -= w * s * std::sin(phase);
        weights += w;
    }
    return 2.0 * std::sqrt(re * re + im * im) / weights;
}

} // namespace testsupport

// A stereo tone whose pitch moves, with some hiss, the right channel the left one
// turned over: MP3 frames of it differ in size and in sound, so that a frame out of
// place shows.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace testsupport {

inline std::vector<std::int16_t> MovingTone(int rate, int frames, double amplitude)
{
    std::vector<std::int16_t> samples(std::size_t(frames) * 2);
    std::mt19937 noise(7);
    std::uniform_int_distribution<int> hiss(-1500, 1500);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double v = amplitude * std::sin(2.0 * M_PI * (330.0 + 200.0 * std::sin(t)) * t);
        samples[2 * std::size_t(i)] = std::int16_t(v + hiss(noise));
        samples[2 * std::size_t(i) + 1] = std::int16_t(-v + hiss(noise));
    }
    return samples;
}

} // namespace testsupport

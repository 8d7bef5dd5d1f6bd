// Building blocks of the synthesized default sounds: a stereo buffer, noise with a fixed
// seed (so every build writes the same files) and a biquad filter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace harmorel::sounds {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

struct Stereo {
    explicit Stereo(double seconds);

    std::size_t Frames() const { return left.size(); }
    static double Time(std::size_t frame) { return double(frame) / kRate; }
    void Add(std::size_t frame, double value, double pan = 0.0);

    std::vector<double> left;
    std::vector<double> right;
};

// xorshift32: small, fast and the same on every machine.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    double Next(); // uniform in [-1, 1)

private:
    std::uint32_t state_;
};

// RBJ cookbook biquad, direct form I.
class Biquad {
public:
    static Biquad LowPass(double hz, double q = 0.7071);
    static Biquad HighPass(double hz, double q = 0.7071);
    static Biquad BandPass(double hz, double q);
    double Process(double x);

private:
    Biquad(double b0, double b1, double b2, double a0, double a1, double a2);
    double b0_, b1_, b2_, a1_, a2_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Exponential decay with a short linear attack, the envelope most of the sounds use.
double Decay(double t, double seconds, double attack = 0.002);

} // namespace harmorel::sounds

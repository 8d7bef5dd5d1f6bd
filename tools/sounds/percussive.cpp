// The sounds without a pitch: the can, the flanged noise, the snare-like hit and the cymbal.
#include "recipes.h"

#include <array>
#include <cmath>

namespace harmorel::sounds {

namespace {

struct Mode {
    double hz, level, seconds;
};

// Rings a set of resonances, alternately a little left and right.
void Ring(Stereo& out, const Mode* modes, std::size_t count, double spread)
{
    for (std::size_t m = 0; m < count; ++m) {
        const double pan = m % 2 ? spread : -spread;
        for (std::size_t i = 0; i < out.Frames(); ++i) {
            const double t = Stereo::Time(i);
            out.Add(i,
                    modes[m].level * std::sin(2 * kPi * modes[m].hz * t) *
                        Decay(t, modes[m].seconds, 0.0005),
                    pan);
        }
    }
}

} // namespace

Stereo CanHit()
{
    // A tin can: bright inharmonic modes dying fast, a hollow thump and the stick's click.
    constexpr std::array<Mode, 7> modes = {{{412, 0.5, 0.09},
                                            {1060, 0.8, 0.07},
                                            {1725, 0.6, 0.05},
                                            {2480, 0.45, 0.045},
                                            {3340, 0.35, 0.035},
                                            {4270, 0.25, 0.03},
                                            {5390, 0.2, 0.02}}};
    Stereo out(0.6);
    Ring(out, modes.data(), modes.size(), 0.25);
    Noise noise(0x0D05E001);
    Biquad click = Biquad::BandPass(3000, 0.8);
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        const double t = Stereo::Time(i);
        out.Add(i, 0.6 * std::sin(2 * kPi * 160 * t) * Decay(t, 0.04, 0.001));
        out.Add(i, 2.0 * click.Process(noise.Next()) * Decay(t, 0.006, 0.0));
    }
    return out;
}

Stereo FlangedNoise()
{
    // One noise through two flangers whose sweeps run a quarter turn apart: a swirl
    // that moves between the sides.
    constexpr double seconds = 1.8, feedback = 0.7;
    Stereo out(seconds);
    Noise noise(0xF1A96ED5);
    Biquad soften = Biquad::LowPass(9000);
    std::vector<double> source(out.Frames());
    for (std::size_t i = 0; i < source.size(); ++i) {
        const double t = Stereo::Time(i);
        const double swell =
            t < 0.35 ? 0.5 - 0.5 * std::cos(kPi * t / 0.35) : std::exp(-(t - 0.35) / 0.45);
        source[i] = soften.Process(noise.Next()) * swell;
    }
    for (const double offset : {0.0, kPi / 2}) {
        std::vector<double>& channel = offset == 0.0 ? out.left : out.right;
        for (std::size_t i = 0; i < source.size(); ++i) {
            const double t = Stereo::Time(i);
            const double delay =
                (0.0004 + 0.006 * (0.5 - 0.5 * std::cos(2 * kPi * 0.7 * t + offset))) * kRate;
            const double at = double(i) - delay;
            double echoed = 0;
            if (at >= 0) {
                const auto whole = std::size_t(at);
                const double part = at - double(whole);
                echoed = channel[whole] * (1 - part) + channel[whole + 1] * part;
            }
            channel[i] = source[i] + feedback * echoed;
        }
    }
    return out;
}

Stereo SnareHit()
{
    // A tuned drum body with a pitch drop under a band of noise, a little wider than mono.
    Stereo out(0.7);
    Noise leftNoise(0x41770009), rightNoise(0x41770090);
    std::array<Biquad, 2> low = {Biquad::HighPass(1500), Biquad::HighPass(1500)};
    std::array<Biquad, 2> high = {Biquad::LowPass(9000), Biquad::LowPass(9000)};
    double phase = 0;
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        const double t = Stereo::Time(i);
        phase += 2 * kPi * (175 + 90 * std::exp(-t / 0.015)) / kRate;
        const double body = 0.9 * std::sin(phase) * Decay(t, 0.07, 0.0008) +
                            0.4 * std::sin(2 * kPi * 330 * t) * Decay(t, 0.05, 0.0008);
        const double rattle = Decay(t, 0.14, 0.001) * 0.7;
        out.left[i] = body + rattle * high[0].Process(low[0].Process(leftNoise.Next()));
        out.right[i] = body + rattle * high[1].Process(low[1].Process(rightNoise.Next()));
    }
    return out;
}

Stereo CopperCymbal()
{
    // Six square waves at metallic, unrelated ratios, high-passed, with a few ringing
    // partials and some air on top.
    constexpr std::array squares = {297.7, 441.4, 535.9, 757.9, 783.0, 1160.0};
    constexpr std::array<Mode, 4> partials = {
        {{3130, 0.12, 0.9}, {4410, 0.12, 0.7}, {5870, 0.1, 0.5}, {7650, 0.08, 0.35}}};
    Stereo out(1.9);
    Ring(out, partials.data(), partials.size(), 0.4);
    Biquad metalFilter = Biquad::HighPass(4500);
    std::array<Biquad, 2> airFilter = {Biquad::HighPass(7000), Biquad::HighPass(7000)};
    std::array<Noise, 2> air = {Noise(0xC0FFE001), Noise(0xC0FFE002)};
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        const double t = Stereo::Time(i);
        double metal = 0;
        for (const double hz : squares)
            metal += std::fmod(hz * t, 1.0) < 0.5 ? 1.0 : -1.0;
        metal /= squares.size();
        const double clang = metalFilter.Process(metal) * Decay(t, 0.55, 0.001);
        const double hiss = 0.3 * Decay(t, 0.3, 0.001);
        out.left[i] += clang + hiss * airFilter[0].Process(air[0].Next());
        out.right[i] += clang + hiss * airFilter[1].Process(air[1].Next());
    }
    return out;
}

} // namespace harmorel::sounds

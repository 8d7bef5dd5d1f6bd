// The sounds with a pitch: the chord, the electric piano, the sweep and the electronic hit.
#include "recipes.h"

#include <array>
#include <cmath>

namespace harmorel::sounds {

namespace {

// A3. The piano plays the source unshifted for MIDI note 57, so a source at this pitch
// keeps all 72 keys, A0 to G#6, in tune with a MIDI keyboard.
constexpr double kSourcePitch = 220.0;

double Cents(double hz, double amount)
{
    return hz * std::pow(2.0, amount / 1200.0);
}

} // namespace

Stereo ChordStab()
{
    // C major nine, spread from C3 to D5, each note two slightly detuned saws, one per side.
    constexpr std::array notes = {130.81, 196.00, 329.63, 493.88, 587.33};
    constexpr std::array pans = {-0.3, 0.4, -0.5, 0.5, 0.0};
    Stereo out(1.6);
    for (std::size_t v = 0; v < notes.size(); ++v) {
        for (const double detune : {-7.0, 7.0}) {
            const double hz = Cents(notes[v], detune);
            const double pan = pans[v] + (detune < 0 ? -0.3 : 0.3);
            const int partials = std::min(24, int(12000.0 / hz));
            for (std::size_t i = 0; i < out.Frames(); ++i) {
                const double t = Stereo::Time(i);
                // The upper partials fade faster: the stab closes like a filter sweep.
                const double darkening = 0.06 + 0.9 * t;
                double saw = 0;
                for (int n = 1; n <= partials; ++n)
                    saw += std::sin(2 * kPi * n * hz * t) / n * std::exp(-(n - 1) * darkening);
                out.Add(i, saw * Decay(t, 0.5, 0.004), pan);
            }
        }
    }
    return out;
}

Stereo ElectricPiano()
{
    // Two-operator FM with harmonic ratios only, so the tone stays strictly periodic and
    // the piano's pitch shifting has one clear fundamental to work with.
    constexpr double hz = kSourcePitch;
    Stereo out(1.4);
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        const double t = Stereo::Time(i);
        const double index = 0.25 + 1.6 * std::exp(-t / 0.18);
        const double w = 2 * kPi * hz * t;
        const double body = std::sin(w + index * std::sin(w));
        const double octave = 0.15 * std::sin(2 * w) * std::exp(-t / 0.3);
        const double tine = 0.12 * std::sin(14 * w) * std::exp(-t / 0.025);
        const double value = (body + octave + tine) * Decay(t, 0.4, 0.003);
        out.left[i] = value;
        out.right[i] = value;
    }
    return out;
}

Stereo LaserSweep()
{
    // A falling, wobbling zap, then its echoes bouncing between the sides.
    constexpr double zapSeconds = 0.45, echoSeconds = 0.17;
    Stereo dry(zapSeconds);
    double phase = 0;
    for (std::size_t i = 0; i < dry.Frames(); ++i) {
        const double t = Stereo::Time(i);
        const double glide = 2200.0 * std::pow(180.0 / 2200.0, t / zapSeconds);
        phase += 2 * kPi * glide * (1 + 0.06 * std::sin(2 * kPi * 14 * t)) / kRate;
        const double value = std::sin(phase) + 0.3 * std::sin(3 * phase);
        // Reaches silence at its end: every echo then stops without a click.
        dry.left[i] = value * Decay(t, 0.2, 0.003) * (1 - t / zapSeconds);
    }
    Stereo out(1.3);
    double gain = 1, pan = 0;
    for (int tap = 0; tap < 5; ++tap) {
        const auto offset = std::size_t(tap * echoSeconds * kRate);
        for (std::size_t i = 0; i < dry.Frames() && offset + i < out.Frames(); ++i)
            out.Add(offset + i, gain * dry.left[i], pan);
        gain *= 0.5;
        pan = tap % 2 ? 0.7 : -0.7;
    }
    return out;
}

Stereo ElectroHit()
{
    // A saturated falling sine kick under a lo-fi square zap with one echo.
    Stereo out(0.9);
    double kickPhase = 0, zapPhase = 0, held = 0;
    std::vector<double> zap(out.Frames());
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        const double t = Stereo::Time(i);
        kickPhase += 2 * kPi * (50 + 850 * std::exp(-t / 0.025)) / kRate;
        const double kick = std::tanh(1.8 * std::sin(kickPhase)) * Decay(t, 0.18, 0.001);
        out.Add(i, 0.8 * kick);

        zapPhase += 2 * kPi * (180 + 2600 * std::exp(-t / 0.03)) / kRate;
        if (i % 3 == 0) // held over three frames: a grainy, decimated edge
            held = (std::sin(zapPhase) >= 0 ? 1.0 : -1.0) * Decay(t, 0.05, 0.0005);
        zap[i] = 0.3 * held;
        out.Add(i, zap[i], -0.3);
    }
    const auto echo = std::size_t(0.11 * kRate);
    for (std::size_t i = echo; i < out.Frames(); ++i)
        out.Add(i, 0.4 * zap[i - echo], 0.6);
    return out;
}

} // namespace harmorel::sounds

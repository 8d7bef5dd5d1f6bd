/*
 * Implements the pieces the recipes combine: a zeroed stereo buffer, an xorshift noise source,
 * biquad filters and a decay envelope. A Noise or Biquad carries its state from one call to the
 * next, so one instance serves one stream of samples, and each call advances it by one sample.
 */
#include "signal.h"

#include <algorithm>
#include <cmath>

namespace harmorel::sounds {

// The length is truncated to whole frames: 0.6 seconds gives 26460 frames at 44100 Hz.
Stereo::Stereo(double seconds)
    : left(std::size_t(seconds * kRate), 0.0), right(std::size_t(seconds * kRate), 0.0)
{
}

// Pan -1..1 maps to an angle of 0..pi/2. At pan 0 both gains are cos(pi/4)·√2 = 1, so a centred
// value lands unchanged in both channels. The frame must be below Frames(); it is not checked.
void Stereo::Add(std::size_t frame, double value, double pan)
{
    // Constant-power panning: a source moved to one side keeps its loudness.
    const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
    left[frame] += value * std::cos(angle) * std::sqrt(2.0);
    right[frame] += value * std::sin(angle) * std::sqrt(2.0);
}

double Noise::Next()
{
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The state runs from 1 to 2^32-1; dividing by 2^31 gives (0, 2), and subtracting 1 gives (-1,
    // 1). The constructor turns a zero seed into 1 because xorshift would stay at zero forever.
    return double(state_) / 2147483648.0 - 1.0;
}

// All coefficients are divided by a0 once here, so Process needs no division per sample.
Biquad::Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
    : b0_(b0 / a0), b1_(b1 / a0), b2_(b2 / a0), a1_(a1 / a0), a2_(a2 / a0)
{
}

Biquad Biquad::LowPass(double hz, double q)
{
    const double w = 2 * kPi * hz / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    return Biquad((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::HighPass(double hz, double q)
{
    const double w = 2 * kPi * hz / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    return Biquad((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::BandPass(double hz, double q)
{
    const double w = 2 * kPi * hz / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    return Biquad(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

double Biquad::Process(double x)
{
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

double Decay(double t, double seconds, double attack)
{
    // With no attack the envelope starts at full level. With attack 0.002, at t = 0.001 the rise
    // is 0.5.
    const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    return rise * std::exp(-t / seconds);
}

} // namespace harmorel::sounds

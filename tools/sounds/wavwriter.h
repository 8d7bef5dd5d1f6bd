// Brings a synthesized sound to its final level and writes it as a 16-bit stereo WAV file.
#pragma once

#include "signal.h"

#include <string>

namespace harmorel::sounds {

// Peak level of every default sound: loud enough to use, with headroom for the pads'
// mixing and the piano's pitch shifting.
constexpr double kPeak = 0.7079; // -3 dBFS
constexpr double kFadeInSeconds = 0.001;
constexpr double kFadeOutSeconds = 0.05;

void Finish(Stereo& sound);
bool WriteWav(const std::string& path, const Stereo& sound, std::string& error);

} // namespace harmorel::sounds

/*
 * Finish shapes a synthesized sound in place: a raised-cosine fade at each end, then a scale that
 * brings the loudest sample of either channel to kPeak. WriteWav then rounds it to interleaved
 * 16-bit PCM through libsndfile. main calls Finish before WriteWav for each sound.
 */
#include "wavwriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sndfile.h>
#include <vector>

namespace harmorel::sounds {

namespace {

void Fade(Stereo& sound, std::size_t first, std::size_t count, bool in)
{
    for (std::size_t k = 0; k < count; ++k) {
        // k/count never reaches 1, so a fade-out never quite reaches silence; Finish zeroes the
        // last frame for that reason.
        const double ramp = 0.5 - 0.5 * std::cos(kPi * double(k) / double(count));
        const double gain = in ? ramp : 1.0 - ramp;
        sound.left[first + k] *= gain;
        sound.right[first + k] *= gain;
    }
}

} // namespace

void Finish(Stereo& sound)
{
    const std::size_t frames = sound.Frames();
    // At 44100 Hz the fade-in is 44 frames and the fade-out 2205. Both are clamped so the fades
    // neither overlap nor run past a short buffer.
    const auto in = std::min(frames, std::size_t(kFadeInSeconds * kRate));
    const auto out = std::min(frames - in, std::size_t(kFadeOutSeconds * kRate));
    Fade(sound, 0, in, true);
    // The last frame ends at silence exactly, so the sound stops without a click.
    Fade(sound, frames - out, out, false);
    if (out > 0) {
        sound.left[frames - 1] = 0;
        sound.right[frames - 1] = 0;
    }

    double peak = 0;
    for (std::size_t i = 0; i < frames; ++i)
        peak = std::max({peak, std::abs(sound.left[i]), std::abs(sound.right[i])});
    // A silent sound is left unscaled, which avoids dividing by zero.
    if (peak <= 0)
        return;
    const double gain = kPeak / peak;
    for (std::size_t i = 0; i < frames; ++i) {
        sound.left[i] *= gain;
        sound.right[i] *= gain;
    }
}

bool WriteWav(const std::string& path, const Stereo& sound, std::string& error)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = sf_strerror(nullptr);
        return false;
    }
    std::vector<std::int16_t> pcm(sound.Frames() * 2);
    for (std::size_t i = 0; i < sound.Frames(); ++i) {
        // Clamping before scaling keeps every value within the int16 range.
        pcm[2 * i] = std::int16_t(std::lround(std::clamp(sound.left[i], -1.0, 1.0) * 32767));
        pcm[2 * i + 1] = std::int16_t(std::lround(std::clamp(sound.right[i], -1.0, 1.0) * 32767));
    }
    const sf_count_t written = sf_writef_short(file, pcm.data(), sf_count_t(sound.Frames()));
    // A write error takes precedence; a close failure is recorded only after a full write. Success
    // is reported as an empty error string.
    if (written != sf_count_t(sound.Frames()))
        error = sf_strerror(file);
    const bool closed = sf_close(file) == 0;
    if (written == sf_count_t(sound.Frames()) && !closed)
        error = "cannot close the file";
    return error.empty();
}

} // namespace harmorel::sounds

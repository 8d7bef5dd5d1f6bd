// Reading back what an export wrote, with decoders other than the ones that wrote it
// (libmpg123 for MP3, libvorbisfile for Ogg Vorbis, sox for WAV and AIFF, which
// libsndfile writes), and measuring the tones in it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exec/types.h>
#include <mpg123.h>
#include <string>
#include <support/pcm.h>
#include <support/sound_check.h>
#include <support/tone.h>
#include <utility>
#include <vector>
#include <vorbis/vorbisfile.h>

namespace exportcheck {

struct Decoded {
    bool ok = false;
    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples; // interleaved, host order
    // MP3: the stream's mode and bitrate (kbit/s; for ABR the average the tag gives).
    int mp3Vbr = -1; // MPG123_CBR, MPG123_VBR or MPG123_ABR
    int mp3Bitrate = 0;
    // Ogg Vorbis: the header's bitrates (bit/s) and the encoder comment.
    long oggNominal = 0;
    long oggUpper = 0;
    long oggLower = 0;
    std::string oggEncoderTag;
    int sndfileFormat = 0; // SF_FORMAT_* major and subtype
    std::size_t Frames() const { return channels ? samples.size() / channels : 0; }
};

inline Decoded DecodeMp3(const std::string& path)
{
    Decoded out;
    mpg123_init();
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (handle == nullptr) {
        return out;
    }
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    if (mpg123_open(handle, path.c_str()) != MPG123_OK) {
        mpg123_delete(handle);
        return out;
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    mpg123_getformat(handle, &rate, &channels, &encoding);
    mpg123_format_none(handle);
    mpg123_format(handle, rate, channels, MPG123_ENC_SIGNED_16);
    mpg123_frameinfo info{};
    std::vector<unsigned char> buffer(1 << 16);
    std::size_t done = 0;
    int result = MPG123_OK;
    bool infoRead = false;
    do {
        result = mpg123_read(handle, buffer.data(), buffer.size(), &done);
        if (!infoRead && mpg123_info(handle, &info) == MPG123_OK) {
            infoRead = true;
        }
        const auto* s = reinterpret_cast<const std::int16_t*>(buffer.data());
        out.samples.insert(out.samples.end(), s, s + done / 2);
    } while (result == MPG123_OK || result == MPG123_NEW_FORMAT);
    out.ok = result == MPG123_DONE;
    out.rate = static_cast<int>(rate);
    out.channels = channels;
    out.mp3Vbr = info.vbr;
    out.mp3Bitrate = info.vbr == MPG123_ABR ? info.abr_rate : info.bitrate;
    mpg123_close(handle);
    mpg123_delete(handle);
    return out;
}

inline Decoded DecodeOgg(const std::string& path)
{
    Decoded out;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        return out;
    }
    const vorbis_info* info = ov_info(&file, -1);
    out.rate = static_cast<int>(info->rate);
    out.channels = info->channels;
    out.oggNominal = info->bitrate_nominal;
    out.oggUpper = info->bitrate_upper;
    out.oggLower = info->bitrate_lower;
    if (const char* tag = vorbis_comment_query(ov_comment(&file, -1), "Ogg Encoder", 0)) {
        out.oggEncoderTag = tag;
    }
    std::vector<char> buffer(1 << 16);
    int section = 0;
    long got = 0;
    while ((got = ov_read(&file, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1,
                          &section)) > 0) {
        const auto* s = reinterpret_cast<const std::int16_t*>(buffer.data());
        out.samples.insert(out.samples.end(), s, s + got / 2);
    }
    out.ok = got == 0;
    ov_clear(&file);
    return out;
}

inline Decoded DecodeSndfile(const std::string& path)
{
    soundcheck::Sound sound = soundcheck::ReadSound(path);
    Decoded out;
    out.ok = sound.ok;
    out.rate = sound.rate;
    out.channels = sound.channels;
    out.sndfileFormat = sound.format;
    out.samples = std::move(sound.samples);
    return out;
}

// What the sox command reads of a file, handed over as a 16-bit WAV file of its own
// making: a reader of WAV and AIFF that is not libsndfile. Not ok without sox.
inline Decoded DecodeWithSox(const std::string& path)
{
    const std::string out = path + ".sox.wav";
    const std::string command =
        "sox '" + path + "' -t wav -e signed-integer -b 16 '" + out + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    Decoded decoded = DecodeSndfile(out);
    std::remove(out.c_str());
    return decoded;
}

// The amplitude, in dB of full scale, of the `frequency` component on one channel of
// frames [begin, end), by a Hann-windowed single-bin transform.
inline double ToneLevelDb(const Decoded& sound, int channel, double frequency, std::size_t begin,
                          std::size_t end)
{
    const double amplitude = testsupport::ToneAmplitude(sound.samples, sound.channels, channel,
                                                        frequency, sound.rate, begin, end) /
                             32768.0;
    return 20.0 * std::log10(std::max(amplitude, 1e-9));
}

inline double Db(double amplitude)
{
    return 20.0 * std::log10(amplitude);
}

// Tones as 16-bit big-endian PCM: the sum of sines of the given frequencies and
// amplitudes (of full scale), the same on every channel.
inline std::vector<UBYTE> Tones(const std::vector<std::pair<double, double>>& tones, ULONG rate,
                                ULONG channels, ULONG frames)
{
    std::vector<UBYTE> pcm(std::size_t{frames} * channels * 2);
    for (ULONG i = 0; i < frames; ++i) {
        double v = 0.0;
        for (const auto& [frequency, amplitude] : tones) {
            v += amplitude * std::sin(2.0 * M_PI * frequency * i / rate);
        }
        const auto s = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        for (ULONG c = 0; c < channels; ++c) {
            testsupport::PutBigEndian16(&pcm[(std::size_t{i} * channels + c) * 2], s);
        }
    }
    return pcm;
}

} // namespace exportcheck

// The file decoder's source for the PCM formats, over libsndfile.
#include <algorithm>
#include <audio/audio.h>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <reggae/pcmsource.h>
#include <reggae/reggae.h>
#include <sndfile.h>
#include <vector>

namespace {

constexpr ULONG kChunkFrames = 4096;

// A damaged float file may hold NaNs: they become silence, never an undefined cast.
std::int16_t FloatToInt16(float x)
{
    const float v = std::isnan(x) ? 0.0f : std::clamp(x * 32768.0f, -32768.0f, 32767.0f);
    return static_cast<std::int16_t>(std::lrint(v));
}

LONG OpenError(int sndfileError)
{
    switch (sndfileError) {
    case SF_ERR_UNRECOGNISED_FORMAT:
    case SF_ERR_UNSUPPORTED_ENCODING:
        return RGERR_UNKNOWN_FORMAT;
    case SF_ERR_SYSTEM:
        return RGERR_CANNOT_OPEN;
    default:
        return RGERR_DAMAGED_DATA;
    }
}

CONST_STRPTR FormatName(int format)
{
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
        return "WAVE";
    case SF_FORMAT_AIFF:
        return "AIFF";
    default:
        return nullptr; // Ogg, FLAC and the rest are other decoders' work
    }
}

bool IsFloat(int format)
{
    const int sub = format & SF_FORMAT_SUBMASK;
    return sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE;
}

class SndfileSource : public PcmSource {
public:
    SndfileSource(SNDFILE* file, bool floating) : file_(file), floating_(floating) {}
    ~SndfileSource() override { sf_close(file_); }

    ULONG ReadFrames(UBYTE* out, ULONG frames) override
    {
        ULONG done = 0;
        while (done < frames) {
            const ULONG got = ReadSome(out + std::size_t{done} * channels * 2, frames - done);
            if (got == 0) {
                break;
            }
            done += got;
        }
        return done;
    }

private:
    // Integer samples come from the library as 16-bit ones, into the caller's buffer
    // where it is aligned for them; float samples are rounded here, a chunk at a time.
    ULONG ReadSome(UBYTE* out, ULONG frames)
    {
        const bool aligned = reinterpret_cast<std::uintptr_t>(out) % alignof(short) == 0;
        if (!floating_ && aligned) {
            const sf_count_t got = sf_readf_short(file_, reinterpret_cast<short*>(out), frames);
            if (got <= 0) {
                return 0;
            }
            SwapToBigEndian(out, std::size_t(got) * channels);
            return ULONG(got);
        }
        const ULONG want = std::min(frames, kChunkFrames);
        const std::size_t samples = std::size_t{want} * channels;
        std::int16_t* converted = Scratch(samples);
        sf_count_t got = 0;
        if (floating_) {
            got = sf_readf_float(file_, floats_.data(), want);
            for (std::size_t i = 0; i < std::size_t(std::max<sf_count_t>(got, 0)) * channels; ++i) {
                converted[i] = FloatToInt16(floats_[i]);
            }
        } else {
            got = sf_readf_short(file_, converted, want);
        }
        if (got <= 0) {
            return 0;
        }
        const std::size_t bytes = std::size_t(got) * channels * 2;
        std::memcpy(out, converted, bytes);
        SwapToBigEndian(out, std::size_t(got) * channels);
        return ULONG(got);
    }

    std::int16_t* Scratch(std::size_t samples)
    {
        if (shorts_.size() < samples) {
            shorts_.resize(samples);
            floats_.resize(floating_ ? samples : 0);
        }
        return shorts_.data();
    }

    SNDFILE* file_;
    bool floating_;
    std::vector<std::int16_t> shorts_;
    std::vector<float> floats_;
};

} // namespace

void SwapToBigEndian(UBYTE* samples, std::size_t count)
{
    if constexpr (std::endian::native == std::endian::big) {
        return;
    }
    // Four samples at a time: the two bytes of each 16-bit lane change places.
    constexpr std::uint64_t kLow = 0x00FF00FF00FF00FFull;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        std::uint64_t v;
        std::memcpy(&v, samples + 2 * i, 8);
        v = ((v & kLow) << 8) | ((v >> 8) & kLow);
        std::memcpy(samples + 2 * i, &v, 8);
    }
    for (; i < count; ++i) {
        std::uint16_t v;
        std::memcpy(&v, samples + 2 * i, 2);
        v = static_cast<std::uint16_t>((v << 8) | (v >> 8));
        std::memcpy(samples + 2 * i, &v, 2);
    }
}

std::unique_ptr<PcmSource> OpenSndfile(int fd, LONG* error, Mp3Chance* mp3)
{
    *mp3 = Mp3Chance::None;
    // libsndfile closes a descriptor it fails to open, whatever it is told: it gets one
    // of its own, which it closes in every case, and the caller's stays open.
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        *error = RGERR_CANNOT_OPEN;
        return nullptr;
    }
    SF_INFO sound{};
    SNDFILE* file = sf_open_fd(own, SFM_READ, &sound, SF_TRUE);
    if (file == nullptr) {
        const int why = sf_error(nullptr);
        *error = OpenError(why);
        if (why == SF_ERR_UNRECOGNISED_FORMAT) {
            *mp3 = Mp3Chance::Unknown;
        }
        return nullptr;
    }
    if ((sound.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
        if ((sound.format & SF_FORMAT_SUBMASK) == SF_FORMAT_MPEG_LAYER_III) {
            *mp3 = Mp3Chance::Sure;
        }
        sf_close(file);
        *error = RGERR_UNKNOWN_FORMAT;
        return nullptr;
    }
    CONST_STRPTR name = FormatName(sound.format);
    if (name == nullptr) {
        sf_close(file);
        *error = RGERR_UNKNOWN_FORMAT;
        return nullptr;
    }
    if (sound.channels < 1 || sound.samplerate < 1 ||
        !AudioFormatPlayable(ULONG(sound.channels), ULONG(sound.samplerate), 16)) {
        sf_close(file);
        *error = RGERR_UNSUPPORTED_AUDIO;
        return nullptr;
    }
    auto source = std::make_unique<SndfileSource>(file, IsFloat(sound.format));
    source->channels = ULONG(sound.channels);
    source->rate = ULONG(sound.samplerate);
    source->frames = sound.frames > 0 ? UQUAD(sound.frames) : 0;
    source->formatName = name;
    return source;
}

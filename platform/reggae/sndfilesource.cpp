// The file decoder's source for the PCM formats, over libsndfile.
#include <algorithm>
#include <audio/audio.h>
#include <audio/downmix.h>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <reggae/pcmsource.h>
#include <reggae/reggae.h>
#include <sndfile.h>
#include <utility>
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

// How the samples come out of the library.
enum class Reading {
    Raw,        // 16-bit big-endian in the file: its bytes as they are
    RawSwapped, // 16-bit little-endian in the file: its bytes, each sample's swapped
    Shorts,     // any other integer samples: converted to 16 bits by the library
    Floats,     // float samples: rounded here
};

Reading ReadingOf(SNDFILE* file, int format)
{
    const int sub = format & SF_FORMAT_SUBMASK;
    if (sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE) {
        return Reading::Floats;
    }
    if (sub != SF_FORMAT_PCM_16) {
        return Reading::Shorts;
    }
    // The library says whether the file's byte order is the other one than the host's.
    const bool swapped = sf_command(file, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE;
    const bool bigEndian = (std::endian::native == std::endian::big) != swapped;
    return bigEndian ? Reading::Raw : Reading::RawSwapped;
}

// Where the channels of a file of more than two stand, from its channel map (a WAV's
// channel mask); empty when it has none, or names a place that is not a loudspeaker's:
// its channels are then taken as standing in the studio's order.
std::vector<AudioPosition> FilePositions(SNDFILE* file, int channels)
{
    if (channels <= 2) {
        return {};
    }
    std::vector<int> map(std::size_t(channels), SF_CHANNEL_MAP_INVALID);
    if (sf_command(file, SFC_GET_CHANNEL_MAP_INFO, map.data(),
                   static_cast<int>(map.size() * sizeof(int))) != SF_TRUE) {
        return {};
    }
    using P = AudioPosition;
    std::vector<AudioPosition> positions;
    for (int place : map) {
        switch (place) {
        case SF_CHANNEL_MAP_MONO:
        case SF_CHANNEL_MAP_CENTER:
        case SF_CHANNEL_MAP_FRONT_CENTER:
            positions.push_back(P::FrontCentre);
            break;
        case SF_CHANNEL_MAP_LEFT:
        case SF_CHANNEL_MAP_FRONT_LEFT:
            positions.push_back(P::FrontLeft);
            break;
        case SF_CHANNEL_MAP_RIGHT:
        case SF_CHANNEL_MAP_FRONT_RIGHT:
            positions.push_back(P::FrontRight);
            break;
        case SF_CHANNEL_MAP_REAR_CENTER:
            positions.push_back(P::BackCentre);
            break;
        case SF_CHANNEL_MAP_REAR_LEFT:
            positions.push_back(P::BackLeft);
            break;
        case SF_CHANNEL_MAP_REAR_RIGHT:
            positions.push_back(P::BackRight);
            break;
        case SF_CHANNEL_MAP_LFE:
            positions.push_back(P::Lfe);
            break;
        case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
            positions.push_back(P::FrontLeftOfCentre);
            break;
        case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
            positions.push_back(P::FrontRightOfCentre);
            break;
        case SF_CHANNEL_MAP_SIDE_LEFT:
            positions.push_back(P::SideLeft);
            break;
        case SF_CHANNEL_MAP_SIDE_RIGHT:
            positions.push_back(P::SideRight);
            break;
        case SF_CHANNEL_MAP_TOP_CENTER:
            positions.push_back(P::TopCentre);
            break;
        case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
            positions.push_back(P::TopFrontLeft);
            break;
        case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
            positions.push_back(P::TopFrontRight);
            break;
        case SF_CHANNEL_MAP_TOP_FRONT_CENTER:
            positions.push_back(P::TopFrontCentre);
            break;
        case SF_CHANNEL_MAP_TOP_REAR_LEFT:
            positions.push_back(P::TopBackLeft);
            break;
        case SF_CHANNEL_MAP_TOP_REAR_RIGHT:
            positions.push_back(P::TopBackRight);
            break;
        case SF_CHANNEL_MAP_TOP_REAR_CENTER:
            positions.push_back(P::TopBackCentre);
            break;
        default:
            return {};
        }
    }
    return positions;
}

class SndfileSource : public PcmSource {
public:
    SndfileSource(SNDFILE* file, Reading reading, std::vector<AudioPosition> positions)
        : file_(file), reading_(reading), positions_(std::move(positions))
    {
    }
    ~SndfileSource() override { sf_close(file_); }

    // The frames come out in the studio's order of channels, whatever the file's.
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
        if (!positions_.empty()) {
            AudioToStudioOrder(out, done, positions_.data(), channels);
        }
        return done;
    }

private:
    // 16-bit samples are read as the file's bytes, straight into the caller's buffer;
    // other integer samples come from the library as 16-bit ones, into the caller's
    // buffer where it is aligned for them; float samples are rounded here, a chunk at
    // a time.
    ULONG ReadSome(UBYTE* out, ULONG frames)
    {
        if (reading_ == Reading::Raw || reading_ == Reading::RawSwapped) {
            const sf_count_t frameBytes = sf_count_t{channels} * 2;
            const sf_count_t got = sf_read_raw(file_, out, sf_count_t{frames} * frameBytes);
            const ULONG whole = got > 0 ? ULONG(got / frameBytes) : 0;
            if (reading_ == Reading::RawSwapped) {
                SwapBytes16(out, std::size_t{whole} * channels);
            }
            return whole;
        }
        const bool floating = reading_ == Reading::Floats;
        const bool aligned = reinterpret_cast<std::uintptr_t>(out) % alignof(short) == 0;
        if (!floating && aligned) {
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
        if (floating) {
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
            floats_.resize(reading_ == Reading::Floats ? samples : 0);
        }
        return shorts_.data();
    }

    SNDFILE* file_;
    Reading reading_;
    std::vector<AudioPosition> positions_; // the file's, when not the studio's order
    std::vector<std::int16_t> shorts_;
    std::vector<float> floats_;
};

} // namespace

void SwapBytes16(UBYTE* samples, std::size_t count)
{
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
        std::swap(samples[2 * i], samples[2 * i + 1]);
    }
}

void SwapToBigEndian(UBYTE* samples, std::size_t count)
{
    if constexpr (std::endian::native == std::endian::little) {
        SwapBytes16(samples, count);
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
    auto source = std::make_unique<SndfileSource>(file, ReadingOf(file, sound.format),
                                                  FilePositions(file, sound.channels));
    source->channels = ULONG(sound.channels);
    source->rate = ULONG(sound.samplerate);
    source->frames = sound.frames > 0 ? UQUAD(sound.frames) : 0;
    source->formatName = name;
    return source;
}

#include <audio/audio.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dos/dos.h>
#include <new>
#include <reggae/filedecoder.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <utility/utility.h>

namespace {

constexpr ULONG PATH_SIZE = 4096;
constexpr ULONG CHUNK_FRAMES = 4096;
// The callers hold a whole decoded file in one buffer with a 32-bit length.
constexpr UQUAD MAX_DECODED_BYTES = 0xFFFFFFFFull;

// A damaged float file may hold NaNs: they become silence, never an undefined cast.
std::int16_t ToInt16(float x)
{
    const float v = std::isnan(x) ? 0.0f : std::nearbyint(x * 32768.0f);
    return static_cast<std::int16_t>(v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v));
}

ULONG ReadLE32(const UBYTE* p)
{
    return ULONG(p[0]) | (ULONG(p[1]) << 8) | (ULONG(p[2]) << 16) | (ULONG(p[3]) << 24);
}

ULONG ReadBE32(const UBYTE* p)
{
    return (ULONG(p[0]) << 24) | (ULONG(p[1]) << 16) | (ULONG(p[2]) << 8) | ULONG(p[3]);
}

// A RIFF or FORM file whose outer chunk claims more than the file holds has lost its
// end. (The reader would quietly play what is left.) One byte of slack allows for
// writers that count a pad byte they never wrote.
bool LostItsEnd(const char* path, UQUAD fileSize)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        return false;
    }
    UBYTE head[8] = {};
    const bool read = std::fread(head, 1, sizeof head, file) == sizeof head;
    std::fclose(file);
    if (!read) {
        return false;
    }
    UQUAD declared = 0;
    if (std::memcmp(head, "RIFF", 4) == 0) {
        declared = ReadLE32(head + 4);
    } else if (std::memcmp(head, "RIFX", 4) == 0 || std::memcmp(head, "FORM", 4) == 0) {
        declared = ReadBE32(head + 4);
    } else {
        return false;
    }
    return declared + 8 > fileSize + 1;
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

// The name of a format the decoder opens, or NULL.
CONST_STRPTR FormatName(int format)
{
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
        return "WAVE";
    case SF_FORMAT_AIFF:
        return "AIFF";
    case SF_FORMAT_MPEG:
        return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_MPEG_LAYER_III ? "MP3" : nullptr;
    default:
        return nullptr;
    }
}

} // namespace

FileDecoder::~FileDecoder()
{
    if (file_) {
        sf_close(file_);
    }
}

FileDecoder* FileDecoder::Open(const char* linuxPath, LONG* error)
{
    auto* decoder = new (std::nothrow) FileDecoder;
    if (!decoder) {
        *error = RGERR_NO_MEMORY;
        return nullptr;
    }
    try {
        *error = decoder->Decode(linuxPath);
    } catch (const std::bad_alloc&) {
        *error = RGERR_NO_MEMORY;
    }
    if (*error != RGERR_NONE) {
        delete decoder;
        return nullptr;
    }
    return decoder;
}

LONG FileDecoder::Decode(const char* linuxPath)
{
    struct stat info {};
    if (stat(linuxPath, &info) != 0 || !S_ISREG(info.st_mode)) {
        return RGERR_CANNOT_OPEN;
    }
    fileSize_ = UQUAD(info.st_size);
    if (fileSize_ == 0) {
        return RGERR_NO_DATA;
    }
    if (LostItsEnd(linuxPath, fileSize_)) {
        return RGERR_DAMAGED_DATA;
    }
    SF_INFO sound{};
    file_ = sf_open(linuxPath, SFM_READ, &sound);
    if (!file_) {
        return OpenError(sf_error(nullptr));
    }
    formatName_ = FormatName(sound.format);
    if (!formatName_) {
        return RGERR_UNKNOWN_FORMAT; // Ogg, FLAC and the rest are other decoders' work
    }
    if (sound.channels < 1 || sound.samplerate < 1 ||
        !AudioFormatPlayable(ULONG(sound.channels), ULONG(sound.samplerate), 16)) {
        return RGERR_UNSUPPORTED_AUDIO;
    }
    channels_ = ULONG(sound.channels);
    rate_ = ULONG(sound.samplerate);
    scratch_.resize(std::size_t{CHUNK_FRAMES} * channels_);
    samples_.resize(std::size_t{CHUNK_FRAMES} * channels_);
    if ((sound.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
        return DecodeWhole();
    }
    if (sound.frames <= 0) {
        return RGERR_NO_DATA;
    }
    frames_ = UQUAD(sound.frames);
    if (frames_ > MAX_DECODED_BYTES / (2 * channels_)) {
        return RGERR_TOO_LARGE;
    }
    return RGERR_NONE;
}

LONG FileDecoder::DecodeWhole()
{
    const UQUAD limit = MAX_DECODED_BYTES / 2; // samples
    for (;;) {
        const sf_count_t got = sf_readf_float(file_, scratch_.data(), CHUNK_FRAMES);
        if (got <= 0) {
            break;
        }
        const std::size_t samples = std::size_t(got) * channels_;
        if (whole_.size() + samples > limit) {
            return RGERR_TOO_LARGE;
        }
        for (std::size_t i = 0; i < samples; ++i) {
            whole_.push_back(ToInt16(scratch_[i]));
        }
    }
    sf_close(file_);
    file_ = nullptr;
    frames_ = whole_.size() / channels_;
    return frames_ > 0 ? RGERR_NONE : RGERR_DAMAGED_DATA;
}

ULONG FileDecoder::ReadFrames(std::int16_t* out, ULONG frames)
{
    if (!file_) {
        const UQUAD left = frames_ - wholeRead_;
        const ULONG count = left < frames ? ULONG(left) : frames;
        std::memcpy(out, whole_.data() + wholeRead_ * channels_,
                    std::size_t{count} * channels_ * sizeof(std::int16_t));
        wholeRead_ += count;
        return count;
    }
    const sf_count_t got = sf_readf_float(file_, scratch_.data(), frames);
    if (got <= 0) {
        return 0;
    }
    for (std::size_t i = 0; i < std::size_t(got) * channels_; ++i) {
        out[i] = ToInt16(scratch_[i]);
    }
    return ULONG(got);
}

ULONG FileDecoder::Pull(ULONG port, UBYTE* buffer, ULONG length)
{
    if (port != 0) {
        return 0;
    }
    ULONG done = 0;
    while (done < length && carryUsed_ < carry_.size()) {
        buffer[done++] = carry_[carryUsed_++];
    }
    const ULONG frameBytes = channels_ * 2;
    std::int16_t* samples = samples_.data();
    while (done < length) {
        const ULONG wholeFrames = (length - done) / frameBytes;
        // The last frame a pull cuts in two is decoded whole and its end kept.
        const ULONG want = wholeFrames > 0 ? std::min(wholeFrames, CHUNK_FRAMES) : 1;
        const ULONG got = ReadFrames(samples, want);
        if (got == 0) {
            break;
        }
        const ULONG bytes = got * frameBytes;
        const ULONG fit = std::min(bytes, length - done);
        for (ULONG i = 0; i < fit; ++i) {
            const auto s = static_cast<std::uint16_t>(samples[i / 2]);
            buffer[done + i] = static_cast<UBYTE>((i & 1) ? s : s >> 8);
        }
        if (fit < bytes) {
            carry_.clear();
            for (ULONG i = fit; i < bytes; ++i) {
                const auto s = static_cast<std::uint16_t>(samples[i / 2]);
                carry_.push_back(static_cast<UBYTE>((i & 1) ? s : s >> 8));
            }
            carryUsed_ = 0;
        }
        done += fit;
    }
    position_ += done;
    return done;
}

bool FileDecoder::Position(ULONG port, UQUAD* position)
{
    if (port != 0) {
        return false;
    }
    *position = position_;
    return true;
}

bool FileDecoder::GetPortAttr(ULONG port, IPTR attr, IPTR storage)
{
    if (port != 0) {
        return false;
    }
    switch (attr) {
    case RGA_Frames:
        return StoreUQUAD(storage, frames_);
    case RGA_Rate:
        return StoreULONG(storage, rate_);
    case RGA_Channels:
        return StoreULONG(storage, channels_);
    case RGA_Bits:
        return StoreULONG(storage, 16);
    case RGA_FormatName:
        return StoreText(storage, formatName_);
    case RGA_StreamSize:
        return StoreUQUAD(storage, fileSize_);
    case RGA_PortFormat:
        return StoreULONG(storage, ULONG(RGF_AudioInt16));
    default:
        return false;
    }
}

MediaNode* MakeFileDecoder(TagItem* tags, LONG* error)
{
    const auto* streamClass = reinterpret_cast<CONST_STRPTR>(GetTagData(RGA_StreamClass, 0, tags));
    const auto* path = reinterpret_cast<CONST_STRPTR>(GetTagData(RGA_StreamPath, 0, tags));
    if (!path) {
        *error = RGERR_MISSING_ARGUMENT;
        return nullptr;
    }
    if ((streamClass && Stricmp(streamClass, "file.stream") != 0) ||
        GetTagData(RGA_DecodeFormat, RGF_AudioInt16, tags) != RGF_AudioInt16) {
        *error = RGERR_UNKNOWN_FORMAT;
        return nullptr;
    }
    char linuxPath[PATH_SIZE];
    if (!ResolvePath(path, linuxPath, sizeof linuxPath)) {
        *error = RGERR_CANNOT_OPEN;
        return nullptr;
    }
    return FileDecoder::Open(linuxPath, error);
}

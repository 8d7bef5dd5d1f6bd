#include <algorithm>
#include <cstring>
#include <dos/dos.h>
#include <fcntl.h>
#include <new>
#include <reggae/filedecoder.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility/utility.h>

namespace {

constexpr ULONG kPathSize = 4096;
// The callers hold a whole decoded file in one buffer with a 32-bit length.
constexpr UQUAD kMaxDecodedBytes = 0xFFFFFFFFull;

// An Ogg stream starts with its page signature. Such files are left to the system's
// own Ogg route without being opened here: libsndfile would open them only to be
// refused by name, and loses memory on a damaged one on the way.
bool IsOggStream(int fd)
{
    UBYTE head[4] = {};
    return pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
           std::memcmp(head, "OggS", sizeof head) == 0;
}

// Opens a plain file for reading; -1 for anything else. A FIFO is looked at without
// waiting for a writer.
int OpenPlainFile(const char* linuxPath, UQUAD* size)
{
    const int fd = open(linuxPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    *size = UQUAD(info.st_size);
    return fd;
}

} // namespace

FileDecoder::~FileDecoder()
{
    source_.reset();
    if (fd_ >= 0) {
        close(fd_);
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
    fd_ = OpenPlainFile(linuxPath, &fileSize_);
    if (fd_ < 0) {
        return RGERR_CANNOT_OPEN;
    }
    if (fileSize_ == 0) {
        return RGERR_NO_DATA;
    }
    if (IsOggStream(fd_)) {
        return RGERR_UNKNOWN_FORMAT;
    }
    // A RIFF or FORM size beyond the end of the file (a WAV written to a pipe, a
    // recording stopped with CTRL-C, a cut download) is no reason to refuse it:
    // libsndfile reads the frames that are there.
    LONG error = RGERR_NONE;
    Mp3Chance mp3 = Mp3Chance::None;
    source_ = OpenSndfile(fd_, &error, &mp3);
    // libmpg123 reads what libsndfile calls MPEG, and on its own what libsndfile
    // does not know at all: an MP3 behind junk or a tag libsndfile does not skip.
    if (!source_ && mp3 != Mp3Chance::None && lseek(fd_, 0, SEEK_SET) == 0) {
        LONG mp3Error = RGERR_NONE;
        source_ = OpenMp3(fd_, &mp3Error);
        if (mp3 == Mp3Chance::Sure) {
            error = mp3Error;
        }
    }
    if (!source_) {
        return error;
    }
    if (source_->frames == 0) {
        return RGERR_NO_DATA;
    }
    if (source_->frames > kMaxDecodedBytes / (2 * source_->channels)) {
        return RGERR_TOO_LARGE;
    }
    return RGERR_NONE;
}

ULONG FileDecoder::Pull(ULONG port, UBYTE* buffer, ULONG length)
{
    if (port != 0 || !source_) {
        return 0;
    }
    ULONG done = 0;
    const ULONG fromCarry = std::min(length, ULONG(carry_.size()) - carryUsed_);
    if (fromCarry > 0) {
        std::memcpy(buffer, carry_.data() + carryUsed_, fromCarry);
        carryUsed_ += fromCarry;
    }
    done += fromCarry;
    const ULONG frameBytes = source_->channels * 2;
    while (done < length) {
        const ULONG wholeFrames = (length - done) / frameBytes;
        if (wholeFrames > 0) {
            const ULONG got = source_->ReadFrames(buffer + done, wholeFrames);
            done += got * frameBytes;
            if (got < wholeFrames) {
                break;
            }
            continue;
        }
        // The last frame a pull cuts in two is decoded whole and its end kept.
        carry_.resize(frameBytes);
        if (source_->ReadFrames(carry_.data(), 1) == 0) {
            carry_.clear();
            carryUsed_ = 0;
            break;
        }
        const ULONG fit = length - done;
        std::memcpy(buffer + done, carry_.data(), fit);
        carryUsed_ = fit;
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
    if (port != 0 || !source_) {
        return false;
    }
    switch (attr) {
    case RGA_Frames:
        return StoreUQUAD(storage, source_->frames);
    case RGA_Rate:
        return StoreULONG(storage, source_->rate);
    case RGA_Channels:
        return StoreULONG(storage, source_->channels);
    case RGA_Bits:
        return StoreULONG(storage, 16);
    case RGA_FormatName:
        return StoreText(storage, source_->formatName);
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
    char linuxPath[kPathSize];
    if (!ResolvePath(path, linuxPath, sizeof linuxPath)) {
        *error = RGERR_CANNOT_OPEN;
        return nullptr;
    }
    return FileDecoder::Open(linuxPath, error);
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dos/dos.h>
#include <dos/dos_private.h>
#include <fcntl.h>
#include <host/files.h>
#include <new>
#include <reggae/fileoutput.h>
#include <reggae/pcmsource.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility/utility.h>
#include <vector>

namespace {

constexpr ULONG kPathSize = 4096;
constexpr ULONG kChunkBytes = 1 << 16;
// A temporary file is gathered in memory up to this size before a write.
constexpr sf_count_t kGatherBytes = sf_count_t{8} << 20;

int SndfileFormat(CONST_STRPTR container)
{
    if (container && std::strcmp(container, "AIFF") == 0) {
        return SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    }
    if (container && std::strcmp(container, "WAVE") == 0) {
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    }
    return 0;
}

// Something stands at `path` that is not a plain file (a drawer, a device, a pipe, a
// link): the output never writes over it.
bool NotAPlainFile(const char* path)
{
    struct stat st {};
    return lstat(path, &st) == 0 && !S_ISREG(st.st_mode);
}

} // namespace

void FileOutput::SignalAtEnd(Task* task, ULONG bit)
{
    task_ = task;
    signals_ = bit < 32 ? 1UL << bit : 0;
}

bool FileOutput::Start()
{
    const bool written = Write();
    if (task_ && signals_) {
        Signal(task_, signals_);
    }
    return written;
}

namespace {

// What the encoder delivers, 16-bit big-endian samples, written as the file's own
// bytes until it ends: as they come for a big-endian container (AIFF), each sample's
// two bytes swapped for a little-endian one (WAVE); nothing else is converted.
bool EncodeAll(SNDFILE* file, MediaNode* source, ULONG port, ULONG channels, bool littleEndian)
{
    try {
        std::vector<UBYTE> bytes(kChunkBytes);
        const ULONG frameBytes = channels * 2;
        const ULONG pullBytes = kChunkBytes / frameBytes * frameBytes;
        for (;;) {
            const ULONG got = source->Pull(port, bytes.data(), pullBytes);
            const ULONG whole = got / frameBytes * frameBytes;
            if (littleEndian) {
                SwapBytes16(bytes.data(), whole / 2);
            }
            if (whole > 0 && sf_write_raw(file, bytes.data(), whole) != sf_count_t(whole)) {
                return false;
            }
            if (got < pullBytes) {
                return true;
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool LittleEndian(const SF_INFO& info)
{
    return (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV;
}

// A file gathered in memory for libsndfile and written out when the memory is full or
// the file is done: a file of up to kGatherBytes is one write, its header rewritten
// at the end in memory, and the file is never cut to nothing on the way.
class GatheredFile {
public:
    explicit GatheredFile(int fd) : fd_(fd) {}

    static SF_VIRTUAL_IO& Io()
    {
        static SF_VIRTUAL_IO io = {
            [](void* self) { return Of(self).length_; },
            [](sf_count_t offset, int whence, void* self) { return Of(self).Seek(offset, whence); },
            [](void* to, sf_count_t count, void* self) { return Of(self).Read(to, count); },
            [](const void* from, sf_count_t count, void* self) {
                return Of(self).Write(static_cast<const UBYTE*>(from), count);
            },
            [](void* self) { return Of(self).at_; },
        };
        return io;
    }

    // Writes out what is gathered and cuts the file to its length; FALSE when the
    // system refused a write.
    bool Finish() { return Flush() && ftruncate(fd_, length_) == 0; }

private:
    static GatheredFile& Of(void* self) { return *static_cast<GatheredFile*>(self); }

    sf_count_t Seek(sf_count_t offset, int whence)
    {
        const sf_count_t base = whence == SEEK_CUR ? at_ : (whence == SEEK_END ? length_ : 0);
        if (base + offset < 0) {
            return -1;
        }
        at_ = base + offset;
        return at_;
    }

    sf_count_t Read(void* to, sf_count_t count)
    {
        if (!Flush()) {
            return 0;
        }
        const ssize_t got = pread(fd_, to, std::size_t(count), at_);
        at_ += got > 0 ? got : 0;
        return got > 0 ? got : 0;
    }

    sf_count_t Write(const UBYTE* from, sf_count_t count)
    {
        try {
            for (sf_count_t left = count; left > 0;) {
                // Gathered bytes continue from `at_` or are overwritten there.
                if (at_ < start_ || at_ > start_ + sf_count_t(bytes_.size()) ||
                    at_ - start_ == sf_count_t(kGatherBytes)) {
                    if (!Flush()) {
                        return count - left;
                    }
                    start_ = at_;
                }
                const auto offset = std::size_t(at_ - start_);
                const auto take = std::size_t(std::min<sf_count_t>(left, kGatherBytes - offset));
                if (offset + take > bytes_.size()) {
                    bytes_.resize(offset + take);
                }
                std::memcpy(bytes_.data() + offset, from, take);
                from += take;
                left -= sf_count_t(take);
                at_ += sf_count_t(take);
                length_ = std::max(length_, at_);
            }
        } catch (const std::bad_alloc&) {
            return 0;
        }
        return count;
    }

    bool Flush()
    {
        for (std::size_t done = 0; done < bytes_.size();) {
            const ssize_t put =
                pwrite(fd_, bytes_.data() + done, bytes_.size() - done, start_ + sf_count_t(done));
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                return false;
            }
            done += std::size_t(put);
        }
        start_ += sf_count_t(bytes_.size());
        bytes_.clear();
        return true;
    }

    int fd_;
    std::vector<UBYTE> bytes_; // the file's bytes from `start_` on
    sf_count_t start_ = 0;
    sf_count_t at_ = 0;
    sf_count_t length_ = 0;
};

} // namespace

bool FileOutput::Write()
{
    CONST_STRPTR container = nullptr;
    ULONG channels = 0;
    ULONG rate = 0;
    const Link source = SourceOf(0);
    if (!source.node || !source.node->GetPortAttr(source.port, RGA_FormatName, IPTR(&container)) ||
        !source.node->GetPortAttr(source.port, RGA_Channels, IPTR(&channels)) ||
        !source.node->GetPortAttr(source.port, RGA_Rate, IPTR(&rate))) {
        return false;
    }
    SF_INFO info{};
    info.channels = int(channels);
    info.samplerate = int(rate);
    info.format = SndfileFormat(container);
    if (info.format == 0 || channels == 0 || !sf_format_check(&info)) {
        return false;
    }
    if (NotAPlainFile(path_.c_str())) {
        SetIoErr(ERROR_OBJECT_WRONG_TYPE);
        return false;
    }
    return inPlace_ ? WriteInPlace(info, source) : WriteBeside(info, source);
}

// A failure leaves the reason the system gave in IoErr (0 when it gave none). The new
// file replaces only a plain file: a drawer or a device put at the place while the
// sound was written stays as it is, also for a writer running as root.
bool FileOutput::WriteBeside(SF_INFO& info, const Link& source)
{
    const auto encode = [&info, &source](int fd) {
        // The library owns the descriptor from here on, and closes it also when it fails.
        SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
        if (!file) {
            errno = 0;
            return false;
        }
        errno = 0;
        const bool ok =
            EncodeAll(file, source.node, source.port, ULONG(info.channels), LittleEndian(info));
        const int failure = ok ? 0 : errno; // a full disk, a read-only one
        if (sf_close(file) != 0 && ok) {
            return false;
        }
        errno = failure;
        return ok;
    };
    if (!host::WriteWholeFile(path_, encode, host::Replacing::PlainFileOnly)) {
        dos_internal::SetErrorOrNone(errno);
        return false;
    }
    return true;
}

bool FileOutput::WriteInPlace(SF_INFO& info, const Link& source)
{
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        GatheredFile gathered(fd);
        SNDFILE* file = sf_open_virtual(&GatheredFile::Io(), SFM_WRITE, &info, &gathered);
        ok = file != nullptr &&
             EncodeAll(file, source.node, source.port, ULONG(info.channels), LittleEndian(info));
        ok = file != nullptr && sf_close(file) == 0 && ok;
        ok = gathered.Finish() && ok;
    }
    return close(fd) == 0 && ok;
}

MediaNode* MakeFileOutput(TagItem* tags, LONG* error)
{
    const auto* path = reinterpret_cast<CONST_STRPTR>(GetTagData(RGA_StreamPath, 0, tags));
    if (!path || !*path) {
        *error = RGERR_MISSING_ARGUMENT;
        return nullptr;
    }
    char linuxPath[kPathSize];
    if (!ResolvePath(path, linuxPath, sizeof linuxPath)) {
        *error = RGERR_CANNOT_WRITE;
        return nullptr;
    }
    // The folder and the place are looked at now, so that the caller hears of a
    // place it cannot write to when it makes the output.
    std::string folder(linuxPath);
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : folder.substr(0, slash));
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        dos_internal::SetErrorFromErrno(errno);
        *error = RGERR_CANNOT_WRITE;
        return nullptr;
    }
    if (NotAPlainFile(linuxPath)) {
        SetIoErr(ERROR_OBJECT_WRONG_TYPE);
        *error = RGERR_CANNOT_WRITE;
        return nullptr;
    }
    try {
        return new FileOutput(linuxPath, InRunTemporaryFolder(path) != FALSE);
    } catch (const std::bad_alloc&) {
        *error = RGERR_NO_MEMORY;
        return nullptr;
    }
}

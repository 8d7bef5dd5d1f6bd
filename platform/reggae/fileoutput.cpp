#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dos/dos.h>
#include <fcntl.h>
#include <new>
#include <reggae/fileoutput.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility/utility.h>
#include <vector>

namespace {

constexpr ULONG PATH_SIZE = 4096;
constexpr ULONG CHUNK_BYTES = 1 << 16;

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

// A new file beside `path` that no one else uses: its descriptor, and its name in
// `made`; -1 when none can be made.
int CreateBeside(const std::string& path, std::string& made)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = path + ".part" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        const int fd = open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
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
        return false;
    }
    std::string temporary;
    const int fd = CreateBeside(path_, temporary);
    if (fd < 0) {
        return false;
    }
    // The library owns the descriptor from here on, and closes it also when it fails.
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!file) {
        unlink(temporary.c_str());
        return false;
    }
    bool ok = true;
    try {
        std::vector<UBYTE> bytes(CHUNK_BYTES);
        std::vector<short> samples(CHUNK_BYTES / 2);
        const ULONG frameBytes = channels * 2;
        const ULONG pullBytes = CHUNK_BYTES / frameBytes * frameBytes;
        for (;;) {
            const ULONG got = source.node->Pull(source.port, bytes.data(), pullBytes);
            const ULONG count = got / frameBytes * channels;
            for (ULONG i = 0; i < count; ++i) {
                samples[i] = static_cast<short>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
            }
            if (count > 0 && sf_write_short(file, samples.data(), count) != sf_count_t(count)) {
                ok = false;
                break;
            }
            if (got < pullBytes) {
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    ok = sf_close(file) == 0 && ok;
    // Rename replaces only a plain file: a drawer or a device put at the place while
    // the sound was written stays as it is, also for a writer running as root.
    if (!ok || !Rename(temporary.c_str(), path_.c_str())) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

MediaNode* MakeFileOutput(TagItem* tags, LONG* error)
{
    const auto* path = reinterpret_cast<CONST_STRPTR>(GetTagData(RGA_StreamPath, 0, tags));
    if (!path || !*path) {
        *error = RGERR_MISSING_ARGUMENT;
        return nullptr;
    }
    char linuxPath[PATH_SIZE];
    if (!ResolvePath(path, linuxPath, sizeof linuxPath)) {
        *error = RGERR_CANNOT_WRITE;
        return nullptr;
    }
    // The folder and the place are looked at now, so that the caller hears of a
    // place it cannot write to when it makes the output.
    std::string folder(linuxPath);
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : folder.substr(0, slash));
    if (access(folder.c_str(), W_OK | X_OK) != 0 || NotAPlainFile(linuxPath)) {
        *error = RGERR_CANNOT_WRITE;
        return nullptr;
    }
    try {
        return new FileOutput(linuxPath);
    } catch (const std::bad_alloc&) {
        *error = RGERR_NO_MEMORY;
        return nullptr;
    }
}

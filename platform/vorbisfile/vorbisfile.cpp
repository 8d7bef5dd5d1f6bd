// Opening an Ogg Vorbis file by its AmigaDOS path.
#include <cstdio>
#include <dos/dos.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorbisfile/vorbisfile.h>

namespace {

constexpr ULONG kPathSize = 4096;

} // namespace

int VorbisOpenPath(Library* base, CONST_STRPTR path, OggVorbis_File* file)
{
    if (base == nullptr || path == nullptr || file == nullptr) {
        return OV_EFAULT;
    }
    char linuxPath[kPathSize];
    if (!ResolvePath(path, linuxPath, sizeof linuxPath)) {
        return OV_EREAD;
    }
    // Opened first and then looked at, so that what is read is what was looked at; a
    // FIFO is opened without waiting for a writer.
    const int fd = open(linuxPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return OV_EREAD;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
        return OV_EREAD;
    }
    std::FILE* handle = fdopen(fd, "rb");
    if (handle == nullptr) {
        close(fd);
        return OV_EREAD;
    }
    const int result = ov_open_callbacks(handle, file, nullptr, 0, OV_CALLBACKS_DEFAULT);
    if (result != 0) {
        std::fclose(handle); // the library leaves the handle to the caller on failure
    }
    return result;
}

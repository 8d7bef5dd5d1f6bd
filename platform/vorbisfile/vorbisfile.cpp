// Opening an Ogg Vorbis file by its AmigaDOS path.
#include <cstdio>
#include <dos/dos.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorbisfile/vorbisfile.h>

namespace {

constexpr ULONG kPathSize = 4096;

using P = AudioPosition;

constexpr P kMono[] = {P::FrontCentre};
constexpr P kStereo[] = {P::FrontLeft, P::FrontRight};
constexpr P kThree[] = {P::FrontLeft, P::FrontCentre, P::FrontRight};
constexpr P kQuad[] = {P::FrontLeft, P::FrontRight, P::BackLeft, P::BackRight};
constexpr P kFive[] = {P::FrontLeft, P::FrontCentre, P::FrontRight, P::BackLeft, P::BackRight};
constexpr P kFivePointOne[] = {P::FrontLeft, P::FrontCentre, P::FrontRight,
                               P::BackLeft,  P::BackRight,   P::Lfe};
constexpr P kSixPointOne[] = {P::FrontLeft, P::FrontCentre, P::FrontRight, P::SideLeft,
                              P::SideRight, P::BackCentre,  P::Lfe};
constexpr P kSevenPointOne[] = {P::FrontLeft, P::FrontCentre, P::FrontRight, P::SideLeft,
                                P::SideRight, P::BackLeft,    P::BackRight,  P::Lfe};
constexpr const P* kLayouts[] = {nullptr, kMono,         kStereo,      kThree,        kQuad,
                                 kFive,   kFivePointOne, kSixPointOne, kSevenPointOne};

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

const AudioPosition* VorbisChannelPositions(ULONG channels)
{
    return channels < sizeof kLayouts / sizeof kLayouts[0] ? kLayouts[channels] : nullptr;
}

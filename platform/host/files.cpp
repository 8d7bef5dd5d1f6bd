#include "files.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// A new file beside `path` that no other writer uses, of this process or another: its
// descriptor, and its name in `made`; -1 with errno set when none can be made. Made
// with O_EXCL rather than mkstemp, whose files get mode 0600 whatever the umask.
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

bool PutInPlace(const std::string& from, const std::string& to, Replacing replacing)
{
    return replacing == Replacing::PlainFileOnly ? RenameOverPlainFile(from, to)
                                                 : rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

bool WriteWholeFile(const std::string& path, const std::function<bool(int fd)>& write,
                    Replacing replacing)
{
    std::string temporary;
    const int fd = CreateBeside(path, temporary);
    if (fd < 0) {
        return false;
    }
    bool ok = false;
    try {
        errno = 0;
        ok = write(fd);
    } catch (...) {
        unlink(temporary.c_str()); // whatever stopped the writer, no half file stays
        throw;
    }
    ok = ok && PutInPlace(temporary, path, replacing);
    if (!ok) {
        const int failure = errno;
        unlink(temporary.c_str());
        errno = failure;
    }
    return ok;
}

bool WriteWholeStream(const std::string& path, const std::function<bool(FILE* file)>& write,
                      Replacing replacing)
{
    return WriteWholeFile(
        path,
        [&write](int fd) {
            FILE* file = fdopen(fd, "wb");
            if (file == nullptr) {
                const int failure = errno;
                close(fd);
                errno = failure;
                return false;
            }
            errno = 0;
            const bool written = write(file);
            int failure = written ? 0 : errno;
            const auto check = [&failure](bool done) {
                if (!done && failure == 0) {
                    failure = errno;
                }
                return done;
            };
            bool ok = check(std::fflush(file) == 0) && written;
            ok = check(std::fclose(file) == 0) && ok;
            errno = failure;
            return ok;
        },
        replacing);
}

bool RenameOverPlainFile(const std::string& from, const std::string& to)
{
    struct stat st {};
    if (lstat(to.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

bool MakeFolderPath(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string step = path.substr(0, slash);
        if (mkdir(step.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

} // namespace host

#include "files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

constexpr char kPartMark[] = ".part";

// The folder `path` lies in, and its name there.
void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    const std::size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The writer's process id in `entry` when it is a new file of ours for `name`:
// `name`.part<pid>-<n>, as CreateBeside makes them; else 0.
pid_t WriterOf(const char* entry, const std::string& name)
{
    if (std::strncmp(entry, name.c_str(), name.size()) != 0 ||
        std::strncmp(entry + name.size(), kPartMark, sizeof kPartMark - 1) != 0) {
        return 0;
    }
    const char* text = entry + name.size() + sizeof kPartMark - 1;
    const pid_t pid = ReadProcessId(text);
    if (pid == 0 || *text != '-') {
        return 0;
    }
    ++text;
    if (*text == '0') {
        ++text; // the first file of a process
    } else if (ReadProcessId(text) == 0) {
        return 0; // a count reads as a process id does
    }
    return *text == '\0' ? pid : 0;
}

// The new files that writers of `path` killed on the way left beside it.
void RemoveLeftoversOf(const std::string& path)
{
    std::string folder;
    std::string name;
    SplitPath(path, folder, name);
    if (name.empty()) {
        return;
    }
    const int failure = errno;
    ForEachLeftover(
        folder, S_IFREG, [&name](const char* entry) { return WriterOf(entry, name); },
        [](const std::string& leftover) { unlink(leftover.c_str()); });
    errno = failure;
}

// The folder's entry that names the new file, on the disk.
void SyncFolderOf(const std::string& path)
{
    std::string folder;
    std::string name;
    SplitPath(path, folder, name);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // The file is in place already: a folder that cannot be synced (some file
        // systems refuse) changes nothing the caller could act on.
        fsync(fd);
        close(fd);
    }
}

// A new file beside `path` that no other writer uses, of this process or another: its
// descriptor, and its name in `made`; -1 with errno set when none can be made. Made
// with O_EXCL rather than mkstemp, whose files get mode 0600 whatever the umask.
int CreateBeside(const std::string& path, std::string& made)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = path + kPartMark + std::to_string(getpid()) + "-" + std::to_string(counter++);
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
    RemoveLeftoversOf(path);
    std::string temporary;
    const int fd = CreateBeside(path, temporary);
    if (fd < 0) {
        return false;
    }
    // The writer closes its descriptor; this one outlives it to sync the file.
    const int kept = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (kept < 0) {
        const int failure = errno;
        close(fd);
        unlink(temporary.c_str());
        errno = failure;
        return false;
    }
    bool ok = false;
    try {
        errno = 0;
        ok = write(fd);
    } catch (...) {
        close(kept);
        unlink(temporary.c_str()); // whatever stopped the writer, no half file stays
        throw;
    }
    ok = ok && fsync(kept) == 0; // the data on the disk before the name points at it
    const int failure = errno;
    close(kept);
    errno = failure;
    ok = ok && PutInPlace(temporary, path, replacing);
    if (!ok) {
        const int reason = errno;
        unlink(temporary.c_str());
        errno = reason;
        return false;
    }
    SyncFolderOf(path);
    return true;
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

pid_t ReadProcessId(const char*& text)
{
    // Process ids are below 2^22 on Linux; a longer number is none.
    constexpr int kMaxDigits = 9;
    if (*text < '1' || *text > '9') {
        return 0;
    }
    pid_t pid = 0;
    int digits = 0;
    const char* at = text;
    for (; *at >= '0' && *at <= '9'; ++at) {
        if (++digits > kMaxDigits) {
            return 0;
        }
        pid = pid * 10 + (*at - '0');
    }
    text = at;
    return pid;
}

void ForEachLeftover(const std::string& folder, mode_t kind,
                     const std::function<pid_t(const char* name)>& ownerOf,
                     const std::function<void(const std::string& path)>& remove)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    const std::string prefix = folder == "/" ? folder : folder + "/";
    while (const dirent* entry = readdir(dir)) {
        const pid_t pid = ownerOf(entry->d_name);
        if (pid <= 0 || pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) {
            continue;
        }
        struct stat st {};
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            (st.st_mode & S_IFMT) != kind || st.st_uid != geteuid()) {
            continue;
        }
        remove(prefix + entry->d_name);
    }
    closedir(dir);
}

} // namespace host

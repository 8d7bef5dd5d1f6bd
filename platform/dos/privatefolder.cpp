// Folders only this user can reach. T: and ENV: hold files other programs of ours read
// back by name, so a folder another user could have made or linked elsewhere first is
// never accepted: each step is opened without following links and checked for owner
// and mode.
#include "privatefolder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <linux/magic.h>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <vector>

namespace dos_internal {

namespace {

// Our own folder, not a link, that nobody else may write into.
bool IsSafeFolder(int fd)
{
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

int OpenFolderNoFollow(int parentFd, const char* name)
{
    return openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Opens `name` below `parentFd` as a folder of ours with mode 0700, making it when
// missing; -1 with errno set when it is anything else.
int OpenPrivateFolder(int parentFd, const char* name)
{
    if (mkdirat(parentFd, name, 0700) != 0 && errno != EEXIST) {
        return -1;
    }
    const int fd = OpenFolderNoFollow(parentFd, name);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        ((st.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0)) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

constexpr const char* kMemoryFolder = "/dev/shm";

bool IsWritableMemoryFolder(const char* path)
{
    struct statfs fs {};
    return statfs(path, &fs) == 0 && fs.f_type == TMPFS_MAGIC && access(path, W_OK | X_OK) == 0;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    remove(path);
    return 0;
}

} // namespace

bool MakePrivateSubfolder(const std::string& base, const char* middle, const char* leaf,
                          std::string& folder)
{
    const int baseFd = OpenFolderNoFollow(AT_FDCWD, base.c_str());
    if (baseFd < 0) {
        return false;
    }
    bool made = false;
    if (IsSafeFolder(baseFd)) {
        const int middleFd = OpenPrivateFolder(baseFd, middle);
        if (middleFd >= 0) {
            const int leafFd = OpenPrivateFolder(middleFd, leaf);
            if (leafFd >= 0) {
                close(leafFd);
                made = true;
            }
            close(middleFd);
        }
    } else {
        errno = EACCES;
    }
    close(baseFd);
    if (made) {
        folder = base + "/" + middle + "/" + leaf;
    }
    return made;
}

bool IsPrivateFolder(const std::string& folder)
{
    const int fd = OpenFolderNoFollow(AT_FDCWD, folder.c_str());
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    const bool isPrivate = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
                           (st.st_mode & 07777) == 0700;
    close(fd);
    return isPrivate;
}

bool MakeScratchFolder(const char* prefix, std::string& folder)
{
    // The folder the user names for temporary files; else memory, where the files
    // the program writes and reads back at once cost no disk; else /tmp.
    const char* tmp = std::getenv("TMPDIR");
    std::vector<std::string> places;
    if (tmp != nullptr && tmp[0] == '/') {
        places.emplace_back(tmp);
    } else {
        if (IsWritableMemoryFolder(kMemoryFolder)) {
            places.emplace_back(kMemoryFolder);
        }
        places.emplace_back("/tmp");
    }
    for (const std::string& place : places) {
        std::string name = place + "/" + prefix + "-XXXXXX";
        if (mkdtemp(name.data()) != nullptr) {
            folder = name;
            return true;
        }
    }
    return false;
}

void RemoveFolderTree(const std::string& folder)
{
    nftw(folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace dos_internal

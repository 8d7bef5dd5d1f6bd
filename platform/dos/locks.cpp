// Locks name an object by its full Linux path, taken when the lock is made.
#include "dos_private.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace dos_internal;

// The path is absolute, with its links resolved by realpath, and so it does not depend on the
// current folder; DupLock copies both fields.
struct DosLock {
    std::string path;
    LONG type = SHARED_LOCK;
};

HandleTable<DosLock>& Locks()
{
    static HandleTable<DosLock> locks;
    return locks;
}

// A bad_alloc from here goes on to the caller, and each caller runs inside OrNoFreeStore.
BPTR AddLock(std::string path, LONG type)
{
    auto lock = std::make_unique<DosLock>();
    lock->path = std::move(path);
    lock->type = type;
    return Locks().Add(std::move(lock));
}

// The folder that CurrentDir(ZERO) returns to, and the lock now current.
struct CurrentFolder {
    std::mutex mutex;
    // Empty until the first CurrentDir, which fills it with the working folder of that moment,
    // before any chdir.
    std::string start;
    // The handle last made current, not a copy; it stays owned by whoever locked it.
    BPTR lock = ZERO;
};

CurrentFolder& Current()
{
    static CurrentFolder current;
    return current;
}

} // namespace

namespace dos_internal {

LONG AnswerExamine(bool statOk, const struct stat& st, const std::string& linuxPath,
                   FileInfoBlock* fib)
{
    if (!statOk) {
        SetErrorFromErrno(errno);
        return DOSFALSE;
    }
    const bool drawer = S_ISDIR(st.st_mode);
    fib->fib_DirEntryType = drawer ? ST_USERDIR : ST_FILE;
    fib->fib_Size = drawer ? 0 : st.st_size;
    const std::size_t slash = linuxPath.rfind('/');
    std::string name = slash == std::string::npos ? linuxPath : linuxPath.substr(slash + 1);
    // A path ending in "/" has an empty last part, so the whole path is the name: "/" gives "/".
    if (name.empty()) {
        name = linuxPath;
    }
    // Longer names are cut to 107 bytes so the terminator always fits.
    const std::size_t length = std::min(name.size(), sizeof(fib->fib_FileName) - 1);
    std::memcpy(fib->fib_FileName, name.data(), length);
    fib->fib_FileName[length] = '\0';
    return DOSTRUE;
}

} // namespace dos_internal

BPTR Lock(CONST_STRPTR name, LONG type)
{
    return OrNoFreeStore(ZERO, [&]() -> BPTR {
        std::string path;
        if (!ResolveToLinux(name, path)) {
            return ZERO;
        }
        // An empty path locks the current folder; realpath fails with errno when the object is
        // missing, so a lock is only made on something that exists.
        char* full = realpath(path.empty() ? "." : path.c_str(), nullptr);
        if (full == nullptr) {
            SetErrorFromErrno(errno);
            return ZERO;
        }
        std::string fullPath = full;
        std::free(full);
        return AddLock(std::move(fullPath), type);
    });
}

void UnLock(BPTR lock)
{
    // The object that Take answers is dropped here, which frees the lock; an unknown handle, ZERO
    // included, only sets ERROR_INVALID_LOCK, since no object ever has the address 0.
    Locks().Take(lock);
}

BPTR DupLock(BPTR lock)
{
    // Duplicating no lock gives no lock and leaves IoErr alone.
    if (lock == ZERO) {
        return ZERO;
    }
    return OrNoFreeStore(ZERO, [&]() -> BPTR {
        const DosLock* found = Locks().Find(lock);
        return found != nullptr ? AddLock(found->path, found->type) : ZERO;
    });
}

LONG NameFromLock(BPTR lock, STRPTR buffer, LONG length)
{
    const DosLock* found = Locks().Find(lock);
    if (found == nullptr || buffer == nullptr) {
        return DOSFALSE;
    }
    // The terminator needs a byte too: a path of 10 characters needs a length of at least 11.
    if (length <= 0 || found->path.size() >= static_cast<std::size_t>(length)) {
        SetError(ERROR_LINE_TOO_LONG);
        return DOSFALSE;
    }
    std::memcpy(buffer, found->path.c_str(), found->path.size() + 1);
    return DOSTRUE;
}

LONG Examine(BPTR lock, FileInfoBlock* fib)
{
    const DosLock* found = Locks().Find(lock);
    if (found == nullptr || fib == nullptr) {
        return DOSFALSE;
    }
    struct stat st {};
    return AnswerExamine(stat(found->path.c_str(), &st) == 0, st, found->path, fib);
}

// The old current lock stays the caller's to give back with a second CurrentDir; a
// lock that cannot be entered leaves everything as it was.
BPTR CurrentDir(BPTR lock)
{
    return OrNoFreeStore(ZERO, [&]() -> BPTR {
        CurrentFolder& current = Current();
        std::lock_guard guard(current.mutex);
        // The mutex makes the starting folder, the chdir and the stored lock change together for
        // all threads, since the working folder is shared by the whole process.
        if (current.start.empty()) {
            char folder[PATH_MAX];
            if (getcwd(folder, sizeof(folder)) == nullptr) {
                SetErrorFromErrno(errno);
                // On every failure the lock still current is answered and nothing changes.
                return current.lock;
            }
            current.start = folder;
        }
        std::string target = current.start;
        if (lock != ZERO) {
            const DosLock* found = Locks().Find(lock);
            if (found == nullptr) {
                return current.lock;
            }
            target = found->path;
        }
        if (chdir(target.c_str()) != 0) {
            SetErrorFromErrno(errno);
            return current.lock;
        }
        // If the caller unlocks the current lock, the stored handle goes stale, but the working
        // folder stays where chdir put it.
        const BPTR old = current.lock;
        current.lock = lock;
        return old;
    });
}

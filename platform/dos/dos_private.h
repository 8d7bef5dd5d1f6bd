// What the dos sources share: the caller's IoErr, assign resolution and the tables
// that tell a live file handle or lock from a stale or made-up one.
#pragma once

#include <dos/dos.h>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

struct stat;

namespace dos_internal {

void SetError(LONG code);
// Translates the host's errno into the IoErr code and sets it.
void SetErrorFromErrno(int error);
// The same, but 0 (no reason given) for an errno of 0.
void SetErrorOrNone(int error);

// The Linux path of an AmigaDOS path; false (IoErr set) when an assign's folder
// cannot be made.
bool ResolveToLinux(CONST_STRPTR amigaPath, std::string& linuxPath);

// Examine's answer for the object at `linuxPath`, from its status `st` when `statOk`,
// else from errno.
LONG AnswerExamine(bool statOk, const struct stat& st, const std::string& linuxPath,
                   FileInfoBlock* fib);

// Handles are the objects' addresses, but only those handed out and not yet taken
// back are accepted, so a closed or invented handle gives an error (IoErr
// ERROR_INVALID_LOCK), not a crash.
template <typename T> class HandleTable {
public:
    BPTR Add(std::unique_ptr<T> object)
    {
        const auto handle = reinterpret_cast<BPTR>(object.get());
        std::lock_guard lock(mutex_);
        objects_.emplace(handle, std::move(object));
        return handle;
    }

    T* Find(BPTR handle)
    {
        std::lock_guard lock(mutex_);
        auto it = objects_.find(handle);
        if (it == objects_.end()) {
            SetError(ERROR_INVALID_LOCK);
            return nullptr;
        }
        return it->second.get();
    }

    std::unique_ptr<T> Take(BPTR handle)
    {
        std::lock_guard lock(mutex_);
        auto it = objects_.find(handle);
        if (it == objects_.end()) {
            SetError(ERROR_INVALID_LOCK);
            return nullptr;
        }
        std::unique_ptr<T> object = std::move(it->second);
        objects_.erase(it);
        return object;
    }

private:
    std::mutex mutex_;
    std::unordered_map<BPTR, std::unique_ptr<T>> objects_;
};

// The steps the calling thread's last MatchPatternNoCase took (passes over one row of
// positions in the text), so tests can hold the matcher to a polynomial bound.
ULONG LastPatternMatchSteps();

} // namespace dos_internal

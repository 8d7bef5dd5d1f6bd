// What the dos sources share: the caller's IoErr, assign resolution and the tables
// that tell a live file handle or lock from a stale or made-up one.
#pragma once

#include <dos/dos.h>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>
#include <unordered_map>

struct stat;

namespace dos_internal {

void SetError(LONG code);
// Translates the host's errno into the IoErr code and sets it.
void SetErrorFromErrno(int error);
// The same, but 0 (no reason given) for an errno of 0.
void SetErrorOrNone(int error);

// Runs `body` and answers what it answers; when memory runs out on the way, IoErr
// becomes ERROR_NO_FREE_STORE and the answer `failed`. Any other exception goes on to
// the caller: it is a fault, which "no free store" would hide.
template <typename Body>
std::invoke_result_t<Body&> OrNoFreeStore(std::invoke_result_t<Body&> failed, Body&& body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        SetError(ERROR_NO_FREE_STORE);
        return failed;
    }
}

// The same for a body that answers nothing.
template <typename Body> void OrNoFreeStore(Body&& body)
{
    try {
        body();
    } catch (const std::bad_alloc&) {
        SetError(ERROR_NO_FREE_STORE);
    }
}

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

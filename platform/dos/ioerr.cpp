// IoErr is per task, and every thread is a task.
#include "dos_private.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

// Each thread keeps its own last error, so a call that fails on one thread never changes what
// IoErr answers on another; it starts at 0.
thread_local LONG lastError = 0;

LONG ErrorOfErrno(int error)
{
    switch (error) {
    case ENOENT:
        return ERROR_OBJECT_NOT_FOUND;
    case ENOTDIR:
        return ERROR_DIR_NOT_FOUND;
    case EEXIST:
        return ERROR_OBJECT_EXISTS;
    case EISDIR:
    case ELOOP:
        return ERROR_OBJECT_WRONG_TYPE;
    case EACCES:
    case EPERM:
        return ERROR_READ_PROTECTED;
    case EROFS:
    case ETXTBSY:
    case EBADF:
        return ERROR_WRITE_PROTECTED;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NO_FREE_STORE;
    case EBUSY:
        return ERROR_OBJECT_IN_USE;
    case ENAMETOOLONG:
        return ERROR_INVALID_COMPONENT_NAME;
    case ENOTEMPTY:
        return ERROR_DIRECTORY_NOT_EMPTY;
    case EINVAL:
    case ESPIPE:
    case EOVERFLOW:
        return ERROR_SEEK_ERROR;
    default:
        // Any errno not listed above, 0 included, becomes ERROR_OBJECT_NOT_FOUND; SetErrorOrNone
        // is the way to keep an errno of 0 as 0.
        return ERROR_OBJECT_NOT_FOUND;
    }
}

// What each code means to a user of this system.
CONST_STRPTR FaultText(LONG code)
{
    switch (code) {
    case ERROR_NO_FREE_STORE:
        return "there is not enough memory";
    case ERROR_LINE_TOO_LONG:
    case ERROR_INVALID_COMPONENT_NAME:
        return "the name is too long";
    case ERROR_OBJECT_IN_USE:
        return "it is in use";
    case ERROR_OBJECT_EXISTS:
        return "something of that name is in the way";
    case ERROR_DIR_NOT_FOUND: // a file, not a folder, where its path goes through one
        return "a part of its path is not a folder";
    case ERROR_OBJECT_NOT_FOUND:
        return "there is no such file or folder";
    case ERROR_INVALID_LOCK:
        return "the file is no longer there";
    case ERROR_OBJECT_WRONG_TYPE:
        return "it is not a plain file";
    case ERROR_WRITE_PROTECTED:
        return "the disk is read-only";
    case ERROR_DIRECTORY_NOT_EMPTY:
        return "the folder is not empty";
    case ERROR_SEEK_ERROR:
        return "the file is too large or cannot seek";
    case ERROR_DISK_FULL:
        return "no space is left on the disk";
    case ERROR_READ_PROTECTED:
        return "permission denied";
    default:
        // Codes without a text of their own, such as ERROR_BAD_TEMPLATE, answer nullptr; Fault
        // then writes "error 114" instead.
        return nullptr;
    }
}

} // namespace

LONG IoErr()
{
    return lastError;
}

LONG SetIoErr(LONG code)
{
    const LONG previous = lastError;
    lastError = code;
    return previous;
}

LONG Fault(LONG code, CONST_STRPTR header, STRPTR buffer, LONG length)
{
    // With no buffer or no room at all, nothing is written and the answer is 0.
    if (buffer == nullptr || length <= 0) {
        return 0;
    }
    // Room for "error " and the digits and sign of any long.
    char unknown[32];
    CONST_STRPTR text = FaultText(code);
    if (text == nullptr) {
        std::snprintf(unknown, sizeof unknown, "error %ld", static_cast<long>(code));
        text = unknown;
    }
    const int written = header != nullptr
                            ? std::snprintf(buffer, std::size_t(length), "%s: %s", header, text)
                            : std::snprintf(buffer, std::size_t(length), "%s", text);
    // snprintf answers the length it would have written, so it is clamped to what fits: with
    // length 8, "permission denied" leaves "permiss" and answers 7.
    return written < 0 ? 0 : std::min<LONG>(written, length - 1);
}

namespace dos_internal {

void SetError(LONG code)
{
    lastError = code;
}

void SetErrorFromErrno(int error)
{
    lastError = ErrorOfErrno(error);
}

void SetErrorOrNone(int error)
{
    lastError = error != 0 ? ErrorOfErrno(error) : 0;
}

} // namespace dos_internal

// IoErr is per task, and every thread is a task.
#include "dos_private.h"

#include <cerrno>

namespace {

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
        return ERROR_OBJECT_NOT_FOUND;
    }
}

} // namespace

LONG IoErr()
{
    return lastError;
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

} // namespace dos_internal

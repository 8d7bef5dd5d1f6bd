// Buffered files. Read, Write, FRead and FWrite share one stdio buffer per file, so they
// can be mixed freely; the stream is repositioned whenever the direction changes, as
// stdio requires.
#include "dos_private.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <host/files.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace dos_internal;

enum class Direction { None, Reading, Writing };

struct DosFile {
    FILE* stream = nullptr;
    std::string path;
    bool writable = false;
    Direction direction = Direction::None;
    // The IoErr of the first write that failed, even partly: the file then lacks data,
    // and Close must say so though its own last flush may succeed.
    LONG writeError = 0;
};

HandleTable<DosFile>& Files()
{
    static HandleTable<DosFile> files;
    return files;
}

int OpenFlags(LONG accessMode)
{
    switch (accessMode) {
    case MODE_OLDFILE:
        return O_RDWR;
    case MODE_NEWFILE:
        return O_RDWR | O_CREAT | O_TRUNC;
    case MODE_READWRITE:
        return O_RDWR | O_CREAT;
    default:
        return -1;
    }
}

// A new stream on `fd` for a handle; the descriptor is closed when none can be made.
BPTR HandleOn(int fd, const std::string& path, bool writable)
{
    std::unique_ptr<DosFile> file;
    try {
        file = std::make_unique<DosFile>();
        file->path = path;
    } catch (...) {
        close(fd);
        throw;
    }
    file->writable = writable;
    file->stream = fdopen(fd, writable ? "r+" : "r");
    if (file->stream == nullptr) {
        close(fd);
        SetError(ERROR_NO_FREE_STORE);
        return ZERO;
    }
    FILE* stream = file->stream;
    try {
        return Files().Add(std::move(file));
    } catch (...) {
        fclose(stream);
        throw;
    }
}

// An existing file we may only read still opens for reading, as the platform allows.
int OpenDescriptor(const std::string& path, LONG accessMode, bool& writable)
{
    // O_NONBLOCK keeps a FIFO from blocking the open; only regular files are accepted.
    const int flags = O_CLOEXEC | O_NONBLOCK;
    writable = true;
    int fd = open(path.c_str(), OpenFlags(accessMode) | flags, 0644);
    if (fd < 0 && accessMode == MODE_OLDFILE &&
        (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
        writable = false;
        fd = open(path.c_str(), O_RDONLY | flags);
    }
    return fd;
}

void NoteWriteError(DosFile& file)
{
    if (file.writeError == 0) {
        file.writeError = IoErr();
    }
}

// Writes what is buffered and forgets what was read ahead: the stream and its
// descriptor agree afterwards.
bool Synchronise(DosFile& file)
{
    const bool wasWriting = file.direction == Direction::Writing;
    file.direction = Direction::None;
    if (fseeko(file.stream, 0, SEEK_CUR) != 0) {
        SetErrorFromErrno(errno);
        if (wasWriting) {
            NoteWriteError(file);
        }
        return false;
    }
    return true;
}

// Finds the file and makes its stream ready to go the given way.
DosFile* FileFor(BPTR file, Direction direction)
{
    DosFile* found = Files().Find(file);
    if (found == nullptr) {
        return nullptr;
    }
    if (direction == Direction::Writing && !found->writable) {
        SetError(ERROR_WRITE_PROTECTED);
        return nullptr;
    }
    if (found->direction != Direction::None && found->direction != direction &&
        !Synchronise(*found)) {
        return nullptr;
    }
    found->direction = direction;
    return found;
}

// Moves up to `number` items of `size` bytes the given way: the items moved, or -1 when
// the file or the buffer is unusable. A stream error goes to IoErr and sets `failed`;
// the stream is usable again afterwards.
QUAD Transfer(BPTR file, Direction direction, const void* buffer, std::size_t size,
              std::size_t number, bool& failed)
{
    failed = false;
    if (buffer == nullptr) {
        SetError(ERROR_BAD_NUMBER);
        return -1;
    }
    DosFile* found = FileFor(file, direction);
    if (found == nullptr) {
        return -1;
    }
    const std::size_t done = direction == Direction::Reading
                                 ? fread(const_cast<void*>(buffer), size, number, found->stream)
                                 : fwrite(buffer, size, number, found->stream);
    failed = ferror(found->stream) != 0;
    if (failed) {
        SetErrorFromErrno(errno);
        if (direction == Direction::Writing) {
            NoteWriteError(*found);
        }
    }
    clearerr(found->stream);
    return static_cast<QUAD>(done);
}

constexpr LONG longMax = std::numeric_limits<LONG>::max();

LONG Blocks(QUAD count)
{
    return count < 0 ? 0 : count > longMax ? longMax : static_cast<LONG>(count);
}

} // namespace

BPTR Open(CONST_STRPTR name, LONG accessMode)
{
    return OrNoFreeStore(ZERO, [&]() -> BPTR {
        std::string path;
        if (!ResolveToLinux(name, path)) {
            return ZERO;
        }
        if (OpenFlags(accessMode) < 0) {
            SetError(ERROR_BAD_NUMBER);
            return ZERO;
        }
        bool writable = false;
        const int fd = OpenDescriptor(path, accessMode, writable);
        if (fd < 0) {
            SetErrorFromErrno(errno);
            return ZERO;
        }
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            SetError(ERROR_OBJECT_WRONG_TYPE);
            return ZERO;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return HandleOn(fd, path, writable);
    });
}

LONG WriteWholeFile(CONST_STRPTR name, BOOL (*write)(BPTR file, APTR data), APTR data)
{
    return OrNoFreeStore(DOSFALSE, [&]() -> LONG {
        std::string path;
        if (write == nullptr || !ResolveToLinux(name, path)) {
            return DOSFALSE;
        }
        LONG failure = 0; // the IoErr of the writer or of the close
        const auto fill = [&](int fd) {
            const BPTR file = HandleOn(fd, path, true);
            if (file == ZERO) {
                failure = IoErr();
                errno = 0;
                return false;
            }
            SetError(0);
            const bool written = write(file, data) != FALSE;
            failure = written ? 0 : IoErr();
            const bool closed = Close(file) != DOSFALSE;
            if (written && !closed) {
                failure = IoErr();
            }
            errno = 0;
            return written && closed;
        };
        if (!host::WriteWholeFile(path, fill, host::Replacing::PlainFileOnly)) {
            if (errno != 0 || failure == 0) {
                SetErrorOrNone(errno);
            } else {
                SetError(failure);
            }
            return DOSFALSE;
        }
        return DOSTRUE;
    });
}

LONG Close(BPTR file)
{
    if (file == ZERO) {
        return DOSTRUE;
    }
    const std::unique_ptr<DosFile> closing = Files().Take(file);
    if (closing == nullptr) {
        return DOSFALSE;
    }
    if (fclose(closing->stream) != 0) {
        SetErrorFromErrno(errno);
        return DOSFALSE;
    }
    if (closing->writeError != 0) {
        SetError(closing->writeError);
        return DOSFALSE;
    }
    return DOSTRUE;
}

LONG Read(BPTR file, APTR buffer, LONG length)
{
    bool failed = false;
    const QUAD done =
        length < 0 ? -1 : Transfer(file, Direction::Reading, buffer, 1, length, failed);
    return done < 0 || (failed && done == 0) ? -1 : static_cast<LONG>(done);
}

LONG Write(BPTR file, const void* buffer, LONG length)
{
    bool failed = false;
    const QUAD done =
        length < 0 ? -1 : Transfer(file, Direction::Writing, buffer, 1, length, failed);
    return done < length ? -1 : length;
}

LONG FRead(BPTR file, APTR block, ULONG blockLength, ULONG number)
{
    bool failed = false;
    return Blocks(Transfer(file, Direction::Reading, block, blockLength, number, failed));
}

LONG FWrite(BPTR file, const void* block, ULONG blockLength, ULONG number)
{
    bool failed = false;
    return Blocks(Transfer(file, Direction::Writing, block, blockLength, number, failed));
}

LONG Flush(BPTR file)
{
    DosFile* found = Files().Find(file);
    return found != nullptr && Synchronise(*found) ? DOSTRUE : DOSFALSE;
}

// The platform does not let a seek go past the end of the file.
LONG Seek(BPTR file, LONG position, LONG mode)
{
    DosFile* found = Files().Find(file);
    if (found == nullptr || !Synchronise(*found)) {
        return -1;
    }
    const off_t old = ftello(found->stream);
    struct stat st {};
    if (old < 0 || fstat(fileno(found->stream), &st) != 0) {
        SetErrorFromErrno(errno);
        return -1;
    }
    off_t base = 0;
    if (mode == OFFSET_CURRENT) {
        base = old;
    } else if (mode == OFFSET_END) {
        base = st.st_size;
    } else if (mode != OFFSET_BEGINNING) {
        SetError(ERROR_SEEK_ERROR);
        return -1;
    }
    const off_t target = base + position;
    if (old > longMax || target < 0 || target > st.st_size ||
        fseeko(found->stream, target, SEEK_SET) != 0) {
        SetError(ERROR_SEEK_ERROR);
        return -1;
    }
    return static_cast<LONG>(old);
}

LONG ExamineFH(BPTR file, FileInfoBlock* fib)
{
    DosFile* found = Files().Find(file);
    if (found == nullptr || fib == nullptr || !Synchronise(*found)) {
        return DOSFALSE;
    }
    struct stat st {};
    return AnswerExamine(fstat(fileno(found->stream), &st) == 0, st, found->path, fib);
}

LONG DeleteFile(CONST_STRPTR name)
{
    return OrNoFreeStore(DOSFALSE, [&]() -> LONG {
        std::string path;
        if (!ResolveToLinux(name, path)) {
            return DOSFALSE;
        }
        if (remove(path.c_str()) != 0) {
            SetErrorFromErrno(errno);
            return DOSFALSE;
        }
        return DOSTRUE;
    });
}

LONG Rename(CONST_STRPTR oldName, CONST_STRPTR newName)
{
    return OrNoFreeStore(DOSFALSE, [&]() -> LONG {
        std::string from;
        std::string to;
        if (!ResolveToLinux(oldName, from) || !ResolveToLinux(newName, to)) {
            return DOSFALSE;
        }
        if (!host::RenameOverPlainFile(from, to)) {
            SetErrorFromErrno(errno); // EEXIST, ERROR_OBJECT_EXISTS, where no plain file stands
            return DOSFALSE;
        }
        return DOSTRUE;
    });
}

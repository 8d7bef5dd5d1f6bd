// Where an export writes: a file made under a name of its own beside the chosen one
// and given the chosen name only once it is complete, so that a failed export leaves
// no file that looks finished and an older file of that name stays until then.
#pragma once

#include <dos/dos.h>
#include <exec/types.h>

// Long enough for any path a requester gives, its extension and the temporary suffix.
constexpr ULONG EXPORTFILE_PATH_SIZE = 1024;

// Whether `path` may be replaced by an export: nothing is there yet, or a plain file
// is. A drawer, a device (/dev/full) or a path too long is refused, its reason left
// in IoErr.
BOOL ExportTargetUsable(CONST_STRPTR path);

struct ExportFile {
    BPTR file = ZERO;
    BOOL failed = FALSE; // a write did not go through
    LONG error = 0;      // the IoErr of the first failure
    char path[EXPORTFILE_PATH_SIZE] = {};
    char temporary[EXPORTFILE_PATH_SIZE] = {};
};

// Opens the temporary file for `path`. FALSE when the target is not usable or no
// file can be made beside it.
BOOL ExportFileOpen(ExportFile* out, CONST_STRPTR path);
// Appends bytes; a failure is kept in `failed` and every later write is skipped.
void ExportFileWrite(ExportFile* out, const void* bytes, ULONG length);
// Writes `bytes` at the very start of the file again (a header known only at the end).
void ExportFileRewriteStart(ExportFile* out, const void* bytes, ULONG length);
// Closes the file. With `complete` and nothing failed, it takes the chosen name and
// the result is TRUE; otherwise the temporary file is removed, the result is FALSE and
// IoErr tells why the file could not be written (0 when it was left incomplete).
BOOL ExportFileFinish(ExportFile* out, BOOL complete);

// Copies the next `wanted` bytes from `position` on; the result is `wanted` while
// more remains after them, else 0 with whatever remained copied (the last chunk).
LONG ReadChunk(const UBYTE* source, UQUAD sourceLength, UBYTE* destination, ULONG wanted,
               UQUAD* position);
// `name` with `extension` unless its file part already ends in it (any case): a new
// string from the pool, or NULL. It takes strlen(name) + strlen(extension) + 1 bytes
// whether it adds the extension or not.
STRPTR AddExtension(APTR pool, CONST_STRPTR name, CONST_STRPTR extension);

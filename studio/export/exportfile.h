// Where an export writes: a file made under a name of its own beside the chosen one
// (dos's WriteWholeFile) and given the chosen name only once it is complete, so that a
// failed export leaves no file that looks finished and an older file of that name
// stays until then.
#pragma once

#include <dos/dos.h>
#include <exec/types.h>

// Long enough for any path a requester gives, its extension and the temporary suffix.
constexpr ULONG EXPORTFILE_PATH_SIZE = 1024;

// Whether `path` may be replaced by an export: nothing is there yet, or a plain file
// is. A drawer, a device (/dev/full) or a path too long is refused, its reason left
// in IoErr.
BOOL ExportTargetUsable(CONST_STRPTR path);

// The file an encoder fills, and how its writes went.
struct ExportFile {
    BPTR file = ZERO;
    BOOL failed = FALSE; // a write did not go through
    LONG error = 0;      // the IoErr of the first failure
};

// Writes the export at `path` whole through `encode`, which fills the file it is
// handed and answers whether the sound is complete. Only then, with every write gone
// through, does the file take the chosen name (an older file of that name stays until
// then); otherwise nothing is left and the result is FALSE, with IoErr telling why
// (0 when the encoder left the file incomplete). A target that is not usable is
// refused before `encode` runs.
BOOL ExportFileWriteWhole(CONST_STRPTR path, BOOL (*encode)(ExportFile* out, APTR data), APTR data);
// Appends bytes; a failure is kept in `failed` and every later write is skipped.
void ExportFileWrite(ExportFile* out, const void* bytes, ULONG length);
// Writes `bytes` at the very start of the file again (a header known only at the end).
void ExportFileRewriteStart(ExportFile* out, const void* bytes, ULONG length);

// Copies the next `wanted` bytes from `position` on; the result is `wanted` while
// more remains after them, else 0 with whatever remained copied (the last chunk).
LONG ReadChunk(const UBYTE* source, UQUAD sourceLength, UBYTE* destination, ULONG wanted,
               UQUAD* position);
// `name` with `extension` unless its file part already ends in it (any case): a new
// string from the pool, or NULL. It takes strlen(name) + strlen(extension) + 1 bytes
// whether it adds the extension or not.
STRPTR AddExtension(APTR pool, CONST_STRPTR name, CONST_STRPTR extension);

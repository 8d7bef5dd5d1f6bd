// The exporter's output files: written beside their place and renamed into it.
#include "exportfile.h"

#include <cstdio>
#include <cstring>

namespace {

// Writes an export under a temporary name beside the chosen path and moves it into place only at
// the end. ExportFileOpen checks the target and opens the first free temporary name.
// ExportFileWrite and ExportFileRewriteStart append to the file or patch its start, and any
// failure sets a failed flag that stays set. ExportFileFinish closes the file, then either renames
// it over the chosen name or deletes it. Writes after a failure are skipped, so the caller checks
// the outcome once, at Finish.
constexpr CONST_STRPTR kTemporarySuffix = ".part";
// Names tried beside the chosen one before giving up: "x.part", "x.part1", ...
constexpr ULONG kTemporaryTries = 100;

BOOL Exists(CONST_STRPTR path)
{
    BPTR lock = Lock(path, SHARED_LOCK);
    if (lock == ZERO) {
        return FALSE;
    }
    UnLock(lock);
    return TRUE;
}

// Leaves room for the longest temporary name: the path, the suffix, up to two attempt digits and
// the terminator. A 10-character path needs 10 + 5 + 3 = 18, which must be below
// EXPORTFILE_PATH_SIZE.
BOOL Fits(CONST_STRPTR path)
{
    return path != nullptr && *path != '\0' &&
           std::strlen(path) + std::strlen(kTemporarySuffix) + 3 < EXPORTFILE_PATH_SIZE;
}

} // namespace

BOOL ExportTargetUsable(CONST_STRPTR path)
{
    if (!Fits(path)) {
        return FALSE;
    }
    BPTR lock = Lock(path, SHARED_LOCK);
    if (lock == ZERO) {
        return TRUE; // a new file; whether its drawer takes it shows when it is made
    }
    FileInfoBlock fib;
    const BOOL examined = Examine(lock, &fib) != DOSFALSE;
    UnLock(lock);
    // A lock that cannot be examined is refused, and so is a drawer (a positive entry type).
    if (!examined || fib.fib_DirEntryType > 0) {
        return FALSE;
    }
    // Only a plain file opens: a device or a pipe under the name is refused.
    BPTR file = Open(path, MODE_OLDFILE);
    if (file == ZERO) {
        return FALSE;
    }
    Close(file);
    return TRUE;
}

BOOL ExportFileOpen(ExportFile* out, CONST_STRPTR path)
{
    *out = ExportFile{};
    if (!ExportTargetUsable(path)) {
        return FALSE;
    }
    std::snprintf(out->path, sizeof out->path, "%s", path);
    for (ULONG attempt = 0; attempt < kTemporaryTries; ++attempt) {
        if (attempt == 0) {
            std::snprintf(out->temporary, sizeof out->temporary, "%s%s", path, kTemporarySuffix);
        } else {
            std::snprintf(out->temporary, sizeof out->temporary, "%s%s%lu", path, kTemporarySuffix,
                          static_cast<unsigned long>(attempt));
        }
        if (!Exists(out->temporary)) {
            out->file = Open(out->temporary, MODE_NEWFILE);
            return out->file != ZERO;
        }
    }
    return FALSE;
}

void ExportFileWrite(ExportFile* out, const void* bytes, ULONG length)
{
    if (out->failed || length == 0) {
        return;
    }
    if (FWrite(out->file, bytes, length, 1) != 1) {
        out->failed = TRUE;
    }
}

void ExportFileRewriteStart(ExportFile* out, const void* bytes, ULONG length)
{
    if (out->failed || length == 0) {
        return;
    }
    // Seek returns the position before the move, which is the end of what was written so far. That
    // position is restored afterwards so that later writes keep appending.
    const LONG end = Seek(out->file, 0, OFFSET_BEGINNING);
    if (end < 0) {
        out->failed = TRUE;
        return;
    }
    ExportFileWrite(out, bytes, length);
    if (!out->failed && Seek(out->file, end, OFFSET_BEGINNING) < 0) {
        out->failed = TRUE;
    }
}

BOOL ExportFileFinish(ExportFile* out, BOOL complete)
{
    if (out->file == ZERO) {
        return FALSE;
    }
    const BOOL closed = Close(out->file) != DOSFALSE;
    out->file = ZERO;
    // The rename is tried only when the caller marks the file complete, the close succeeded and no
    // write failed. In every other case the temporary file is deleted, and this code does not
    // touch the chosen path.
    if (complete && closed && !out->failed && Rename(out->temporary, out->path) != DOSFALSE) {
        return TRUE;
    }
    DeleteFile(out->temporary);
    return FALSE;
}

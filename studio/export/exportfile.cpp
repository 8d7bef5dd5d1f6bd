// The exporter's output files: written beside their place and renamed into it, named
// with their format's extension and filled from the mix one chunk at a time.
#include "exportfile.h"

#include <common/replacefile.h>
#include <cstdio>
#include <cstring>
#include <exec/exec.h>
#include <utility/utility.h>

namespace {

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

BOOL Fits(CONST_STRPTR path)
{
    return path != nullptr && *path != '\0' &&
           std::strlen(path) + std::strlen(kTemporarySuffix) + 3 < EXPORTFILE_PATH_SIZE;
}

} // namespace

// A refusal leaves its reason in IoErr.
BOOL ExportTargetUsable(CONST_STRPTR path)
{
    if (!Fits(path)) {
        SetIoErr(ERROR_LINE_TOO_LONG);
        return FALSE;
    }
    return WhatPathHolds(path) != PathHolds::Other;
}

BOOL ExportFileOpen(ExportFile* out, CONST_STRPTR path)
{
    *out = ExportFile{};
    if (!ExportTargetUsable(path)) {
        out->error = IoErr();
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
            out->error = out->file == ZERO ? IoErr() : 0;
            return out->file != ZERO;
        }
    }
    out->error = ERROR_OBJECT_EXISTS;
    SetIoErr(out->error);
    return FALSE;
}

void ExportFileWrite(ExportFile* out, const void* bytes, ULONG length)
{
    if (out->failed || length == 0) {
        return;
    }
    if (FWrite(out->file, bytes, length, 1) != 1) {
        out->failed = TRUE;
        out->error = IoErr();
    }
}

void ExportFileRewriteStart(ExportFile* out, const void* bytes, ULONG length)
{
    if (out->failed || length == 0) {
        return;
    }
    const LONG end = Seek(out->file, 0, OFFSET_BEGINNING);
    if (end < 0) {
        out->failed = TRUE;
        out->error = IoErr();
        return;
    }
    ExportFileWrite(out, bytes, length);
    if (!out->failed && Seek(out->file, end, OFFSET_BEGINNING) < 0) {
        out->failed = TRUE;
        out->error = IoErr();
    }
}

BOOL ExportFileFinish(ExportFile* out, BOOL complete)
{
    if (out->file == ZERO) {
        SetIoErr(out->error);
        return FALSE;
    }
    const BOOL closed = Close(out->file) != DOSFALSE;
    out->file = ZERO;
    if (!closed && !out->failed) {
        out->error = IoErr();
    }
    if (complete && closed && !out->failed) {
        if (Rename(out->temporary, out->path) != DOSFALSE) {
            return TRUE;
        }
        out->error = IoErr();
    }
    DeleteFile(out->temporary);
    // The reason of the first failure, for whoever tells the user.
    SetIoErr(out->error);
    return FALSE;
}

LONG ReadChunk(const UBYTE* source, UQUAD sourceLength, UBYTE* destination, ULONG wanted,
               UQUAD* position)
{
    const UQUAD remaining = *position < sourceLength ? sourceLength - *position : 0;
    if (wanted < remaining) {
        std::memcpy(destination, source + *position, wanted);
        *position += wanted;
        return static_cast<LONG>(wanted);
    }
    if (remaining > 0) {
        std::memcpy(destination, source + *position, remaining);
        *position = sourceLength;
    }
    return 0;
}

STRPTR AddExtension(APTR pool, CONST_STRPTR name, CONST_STRPTR extension)
{
    const std::size_t nameLength = std::strlen(name);
    const std::size_t extensionLength = std::strlen(extension);
    const std::size_t size = nameLength + extensionLength + 1;
    auto* joined = static_cast<STRPTR>(AllocPooled(pool, static_cast<ULONG>(size)));
    if (joined == nullptr) {
        return nullptr;
    }
    // Only the name of the file counts: a drawer called "x.mp3" says nothing of it.
    CONST_STRPTR file = FilePart(name);
    const std::size_t fileLength = std::strlen(file);
    const bool has =
        fileLength > extensionLength && Strnicmp(file + fileLength - extensionLength, extension,
                                                 static_cast<LONG>(extensionLength)) == 0;
    std::memcpy(joined, name, nameLength);
    if (!has) {
        std::memcpy(joined + nameLength, extension, extensionLength);
    }
    return joined;
}

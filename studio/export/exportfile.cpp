// The exporter's output files: written whole beside their place and renamed into it,
// named with their format's extension and filled from the mix one chunk at a time.
#include "exportfile.h"

#include <common/replacefile.h>
#include <cstdio>
#include <cstring>
#include <exec/exec.h>
#include <utility/utility.h>

namespace {

// The longest name the file has while it is written: the chosen one, then
// ".part<process id>-<count>".
constexpr ULONG kTemporarySuffixSize = sizeof ".part999999999-4294967295";

BOOL Fits(CONST_STRPTR path)
{
    return path != nullptr && *path != '\0' &&
           std::strlen(path) + kTemporarySuffixSize <= EXPORTFILE_PATH_SIZE;
}

struct Encoding {
    ExportFile out;
    BOOL (*encode)(ExportFile* out, APTR data);
    APTR data;
};

// The encoder's file is complete when the encoder says so and every write went
// through; the reason of the first failure is left for whoever tells the user.
BOOL Encode(BPTR file, APTR data)
{
    auto* encoding = static_cast<Encoding*>(data);
    encoding->out.file = file;
    const BOOL complete = encoding->encode(&encoding->out, encoding->data);
    if (encoding->out.failed) {
        SetIoErr(encoding->out.error);
        return FALSE;
    }
    if (!complete) {
        SetIoErr(0);
    }
    return complete;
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

BOOL ExportFileWriteWhole(CONST_STRPTR path, BOOL (*encode)(ExportFile* out, APTR data), APTR data)
{
    if (!ExportTargetUsable(path)) {
        return FALSE;
    }
    Encoding encoding{ExportFile{}, encode, data};
    return WriteWholeFile(path, Encode, &encoding) != DOSFALSE;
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

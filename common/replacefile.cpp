#include "replacefile.h"

#include "boundedtext.h"

#include <dos/dos.h>
#include <muimaster/mui.h>

namespace {

constexpr CONST_STRPTR kReplaceText = "%s\nalready exists. Do you want to replace it ?";
constexpr CONST_STRPTR kReplaceGadgets = "Yes|*No";
constexpr ULONG kShownPathSize = 121;

} // namespace

PathHolds WhatPathHolds(CONST_STRPTR path)
{
    BPTR lock = Lock(path, SHARED_LOCK);
    if (lock == ZERO) {
        return PathHolds::Nothing; // whether its drawer takes a file shows when it is made
    }
    FileInfoBlock fib;
    const BOOL examined = Examine(lock, &fib) != DOSFALSE;
    UnLock(lock);
    if (!examined) {
        return PathHolds::Other;
    }
    if (fib.fib_DirEntryType > 0) {
        SetIoErr(ERROR_OBJECT_WRONG_TYPE);
        return PathHolds::Other;
    }
    // Only a plain file opens: a device or a pipe under the name does not.
    BPTR file = Open(path, MODE_OLDFILE);
    if (file == ZERO) {
        return PathHolds::Other;
    }
    Close(file);
    return PathHolds::PlainFile;
}

BOOL MayReplaceFile(Object* obj, Object* window, CONST_STRPTR path)
{
    if (path == nullptr || WhatPathHolds(path) != PathHolds::PlainFile) {
        return TRUE;
    }
    char shown[kShownPathSize];
    CopyShortened(shown, path, sizeof shown);
    return MUI_Request(obj != nullptr ? _app(obj) : nullptr, window, 0, nullptr, kReplaceGadgets,
                       kReplaceText, shown) == 1
               ? TRUE
               : FALSE;
}

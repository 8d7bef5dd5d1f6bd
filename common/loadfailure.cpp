#include "loadfailure.h"

#include "boundedtext.h"

#include <cstdio>
#include <cstring>
#include <dos/dos.h>
#include <exec/exec.h>
#include <muimaster/mui.h>

namespace {

constexpr CONST_STRPTR kStereoOnlyText = "Only stereo files can be processed !";
// A requester's choice too long for its buffer never became a path to name.
constexpr CONST_STRPTR kNameTooLongText = "The file name is too long !";
constexpr ULONG kReasonSize = 200;
// A longer path is shown as its start, "...", and its end, which names the file.
constexpr std::size_t kShownPath = 120;

void CopyText(STRPTR to, CONST_STRPTR text, ULONG size)
{
    std::snprintf(to, size, "%s", text);
}

// Why the file cannot be read, in the words the system has for it.
void ReadFailure(CONST_STRPTR path, STRPTR reason, ULONG size)
{
    BPTR lock = Lock(path, SHARED_LOCK);
    if (lock != ZERO) {
        FileInfoBlock fib;
        const bool drawer = Examine(lock, &fib) != DOSFALSE && fib.fib_DirEntryType > 0;
        UnLock(lock);
        if (drawer) {
            CopyText(reason, "it is a folder", size);
            return;
        }
    }
    BPTR file = Open(path, MODE_OLDFILE);
    if (file != ZERO) {
        Close(file);
        CopyText(reason, "it cannot be opened", size);
        return;
    }
    Fault(IoErr(), nullptr, reason, static_cast<LONG>(size));
}

// What is wrong with the file, as the end of a sentence that starts with its name.
void Reason(CONST_STRPTR path, SoundLoadResult why, STRPTR reason, ULONG size)
{
    switch (why) {
    case SOUNDLOAD_CANNOT_READ: {
        char fault[kReasonSize / 2];
        ReadFailure(path, fault, sizeof fault);
        std::snprintf(reason, size, "cannot be read: %s", fault);
        return;
    }
    case SOUNDLOAD_EMPTY:
    case SOUNDLOAD_NOTHING:
        CopyText(reason, "is empty", size);
        return;
    case SOUNDLOAD_TOO_SHORT:
        CopyText(reason, "is too short to be cut into eight clips", size);
        return;
    case SOUNDLOAD_TRIMMED_AWAY:
        CopyText(reason, "is cut away whole by the trims", size);
        return;
    case SOUNDLOAD_TOO_LONG_FOR_KEYS:
        // Every key is a copy of the whole sound; the piano keeps the 72 of them
        // within the most the studio loads as one sound (SOUNDLOAD_MAX_BYTES).
        CopyText(reason, "is too long for the piano: its 72 keys would take more than 2 GB", size);
        return;
    case SOUNDLOAD_NAME_TOO_LONG:
        CopyText(reason, "has too long a name", size);
        return;
    case SOUNDLOAD_TOO_LARGE:
        CopyText(reason, "is too large to be loaded", size);
        return;
    case SOUNDLOAD_NO_MEMORY:
        CopyText(reason, "cannot be loaded: there is not enough memory", size);
        return;
    case SOUNDLOAD_WRONG_CHANNELS:
    case SOUNDLOAD_OGG_WRONG_CHANNELS:
        CopyText(reason, "is not stereo", size);
        return;
    default:
        CopyText(reason, "is not a sound file that can be read", size);
        return;
    }
}

// The studio's main window is its application's first.
bool MainWindowOpen(Object* app)
{
    IPTR windows = 0;
    if (GetAttr(MUIA_Application_WindowList, app, &windows) == 0) {
        return false;
    }
    Object* main = FindMember(reinterpret_cast<MinList*>(windows), [](Object*) { return true; });
    IPTR open = FALSE;
    return main != nullptr && GetAttr(MUIA_Window_Open, main, &open) && open != FALSE;
}

} // namespace

void LoadFailureText(CONST_STRPTR path, SoundLoadResult why, STRPTR text, ULONG size)
{
    if (text == nullptr || size == 0) {
        return;
    }
    CONST_STRPTR named = path != nullptr ? path : "";
    if (why == SOUNDLOAD_WRONG_CHANNELS || why == SOUNDLOAD_OGG_WRONG_CHANNELS) {
        CopyText(text, kStereoOnlyText, size);
        return;
    }
    if (named[0] == '\0') {
        CopyText(text, kNameTooLongText, size);
        return;
    }
    char shown[kShownPath + 1];
    CopyShortened(shown, named, sizeof shown);
    char reason[kReasonSize];
    Reason(named, why, reason, sizeof reason);
    std::snprintf(text, size, "%s\n%s !", shown, reason);
}

void TellLoadFailure(Object* obj, Object* window, CONST_STRPTR path, SoundLoadResult why,
                     BOOL request)
{
    CONST_STRPTR named = path != nullptr ? path : "";
    char reason[kReasonSize];
    Reason(named, why, reason, sizeof reason);
    if (named[0] != '\0') {
        KPrintF("Sound not loaded: %s %s\n", named, reason);
    } else {
        KPrintF("Sound not loaded: %s\n", kNameTooLongText);
    }
    Object* app = obj != nullptr ? _app(obj) : nullptr;
    if (!request || !MainWindowOpen(app)) {
        return;
    }
    char text[kShownPath + kReasonSize + 8];
    LoadFailureText(named, why, text, sizeof text);
    MUI_Request(app, window, 0, nullptr, "Ok", "%s", text);
}

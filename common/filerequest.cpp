// The file requester function, built into the program and the class libraries alike.
#include "filerequest.h"

#include <asl/asl.h>
#include <cstring>
#include <dos/dos.h>
#include <exec/exec.h>

namespace {

// asl.library's base, open only during a call. Main task only: the function is not
// re-entrant and needs not be.
Library* aslBase = nullptr;

void SetText(STRPTR buffer, CONST_STRPTR text)
{
    std::strcpy(buffer, text); // the results' texts are short, the buffer is not
}

// The length of `text` when it fits a buffer of FILEREQUEST_BUFFER_SIZE with its
// terminator; -1 otherwise.
LONG FittingLength(CONST_STRPTR text)
{
    const std::size_t length = strnlen(text, FILEREQUEST_BUFFER_SIZE);
    return length < FILEREQUEST_BUFFER_SIZE ? static_cast<LONG>(length) : -1;
}

// Copies the requester's choice out, whole or not at all.
LONG TakeChoice(const FileRequester* request, STRPTR path, STRPTR drawer, STRPTR file)
{
    CONST_STRPTR chosenDrawer = request->fr_Drawer != nullptr ? request->fr_Drawer : "";
    CONST_STRPTR chosenFile = request->fr_File != nullptr ? request->fr_File : "";
    const LONG drawerLength = FittingLength(chosenDrawer);
    if (drawerLength < 0 || FittingLength(chosenFile) < 0) {
        SetText(path, "");
        return FILEREQUEST_TOO_LONG;
    }
    char joined[FILEREQUEST_BUFFER_SIZE];
    std::memcpy(joined, chosenDrawer, static_cast<std::size_t>(drawerLength) + 1);
    if (!AddPart(joined, chosenFile, sizeof joined)) {
        SetText(path, "");
        return FILEREQUEST_TOO_LONG;
    }
    std::strcpy(path, joined);
    std::strcpy(drawer, chosenDrawer);
    std::strcpy(file, chosenFile);
    return FILEREQUEST_CHOSEN;
}

} // namespace

LONG FileRequest(CONST_STRPTR title, LONG saveMode, CONST_STRPTR pattern,
                 CONST_STRPTR initialDrawer, STRPTR path, STRPTR drawer, STRPTR file,
                 CONST_STRPTR initialFile)
{
    aslBase = OpenLibrary(AslName, 40);
    if (aslBase == nullptr) {
        SetText(path, "-1");
        return FILEREQUEST_NO_REQUESTER;
    }
    LONG result = FILEREQUEST_NO_REQUESTER;
    APTR request =
        AllocAslRequestTags(ASL_FileRequest, ASLFR_TitleText, title, ASLFR_PositiveText, "OK",
                            ASLFR_NegativeText, "Cancel", ASLFR_InitialFile, initialFile,
                            ASLFR_InitialDrawer, initialDrawer, ASLFR_DoSaveMode, saveMode,
                            ASLFR_DoPatterns, TRUE, ASLFR_InitialPattern, pattern, TAG_DONE);
    if (request == nullptr) {
        SetText(path, "-1");
    } else if (AslRequest(request, nullptr)) {
        result = TakeChoice(static_cast<const FileRequester*>(request), path, drawer, file);
    } else {
        SetText(path, "0");
        result = FILEREQUEST_CANCELLED;
    }
    FreeAslRequest(request);
    CloseLibrary(aslBase);
    aslBase = nullptr;
    return result;
}

// asl: the standard file requester. The requester is allocated with its settings,
// shown with AslRequest (which blocks the calling task until the user closes it),
// and read back through fr_Drawer and fr_File after OK.
#pragma once

#include <utility/tagitem.h>

constexpr CONST_STRPTR AslName = "asl.library";

// Requester types.
constexpr ULONG ASL_FileRequest = 0;

// Tags of AllocAslRequest and AslRequest (the latter overrides what the former set).
constexpr Tag ASLFR_TitleText = 0x80A51001;      // CONST_STRPTR: the window title
constexpr Tag ASLFR_PositiveText = 0x80A51002;   // CONST_STRPTR: the OK button's text
constexpr Tag ASLFR_NegativeText = 0x80A51003;   // CONST_STRPTR: the Cancel button's text
constexpr Tag ASLFR_InitialFile = 0x80A51004;    // CONST_STRPTR: the file name shown first
constexpr Tag ASLFR_InitialDrawer = 0x80A51005;  // CONST_STRPTR: "" is the current directory
constexpr Tag ASLFR_InitialPattern = 0x80A51006; // CONST_STRPTR: an AmigaDOS pattern
constexpr Tag ASLFR_DoSaveMode = 0x80A51007;     // BOOL: a requester to save a file
constexpr Tag ASLFR_DoPatterns = 0x80A51008;     // BOOL: the pattern can be changed

// What a file requester tells after OK. The strings belong to the requester and stay
// valid until the next AslRequest or FreeAslRequest; before the first OK they hold
// the initial file and drawer.
struct FileRequester {
    STRPTR fr_File;    // the chosen file's name, without drawer
    STRPTR fr_Drawer;  // its drawer: "" when it is the current directory
    STRPTR fr_Pattern; // the pattern in force
};

// A requester of `type`, or NULL when the type is unknown, asl.library is not
// available or memory is short.
APTR AllocAslRequest(ULONG type, TagItem* tags);
// Shows the requester; TRUE after OK, FALSE after Cancel, its close gadget, or when
// it cannot be shown (a NULL requester, or a task that has no windows).
BOOL AslRequest(APTR requester, TagItem* tags);
void FreeAslRequest(APTR requester); // NULL does nothing

template <typename... Args> APTR AllocAslRequestTags(ULONG type, Args... tags)
{
    IPTR list[] = {ToIPTR(tags)..., TAG_DONE, 0};
    return AllocAslRequest(type, reinterpret_cast<TagItem*>(list));
}

template <typename... Args> BOOL AslRequestTags(APTR requester, Args... tags)
{
    IPTR list[] = {ToIPTR(tags)..., TAG_DONE, 0};
    return AslRequest(requester, reinterpret_cast<TagItem*>(list));
}

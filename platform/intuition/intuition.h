// intuition: the object system, the window pointer and the public screen.
#pragma once

#include <intuition/classes.h>

struct Window; // a window of the GUI layer

constexpr Tag WA_Dummy = TAG_USER + 99;
constexpr Tag WA_BusyPointer = 0x80000107; // TRUE: the busy pointer, FALSE: the normal one
constexpr Tag WA_PointerDelay = 0x80000108;

// Served by the GUI layer; does nothing when no GUI layer is present.
void SetWindowPointerA(Window* window, TagItem* tags);

template <typename... Args> void SetWindowPointer(Window* window, Args... tags)
{
    IPTR list[] = {ToIPTR(tags)..., TAG_DONE, 0};
    SetWindowPointerA(window, reinterpret_cast<TagItem*>(list));
}

// The GUI layer installs the handler behind SetWindowPointerA.
using WindowPointerHandler = void (*)(Window* window, TagItem* tags);
void SetWindowPointerHandler(WindowPointerHandler handler);

// The screen windows open on, as far as programs look at it: the size of the part of
// it that windows may cover.
struct Screen {
    WORD Width;
    WORD Height;
};

// The default public screen (`name` NULL; no other is known); NULL when no GUI layer
// serves screens. Each lock is given back with UnlockPubScreen.
Screen* LockPubScreen(CONST_STRPTR name);
void UnlockPubScreen(CONST_STRPTR name, Screen* screen); // NULL does nothing

// The GUI layer installs what tells the default screen's size; FALSE: none is known.
using ScreenSizeHandler = BOOL (*)(LONG* width, LONG* height);
void SetScreenSizeHandler(ScreenSizeHandler handler);

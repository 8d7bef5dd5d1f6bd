// intuition: the object system and the window pointer.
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

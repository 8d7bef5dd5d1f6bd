// Input as the system's classes see it: intuition messages of a window, with raw key
// codes, mouse button codes and qualifiers.
#pragma once

#include <exec/types.h>

struct Window;

// IDCMP classes (IntuiMessage::Class, MUI_EventHandlerNode::ehn_Events).
constexpr ULONG IDCMP_SIZEVERIFY = 0x00000001;
constexpr ULONG IDCMP_NEWSIZE = 0x00000002;
constexpr ULONG IDCMP_REFRESHWINDOW = 0x00000004;
constexpr ULONG IDCMP_MOUSEBUTTONS = 0x00000008;
constexpr ULONG IDCMP_MOUSEMOVE = 0x00000010;
constexpr ULONG IDCMP_GADGETDOWN = 0x00000020;
constexpr ULONG IDCMP_GADGETUP = 0x00000040;
constexpr ULONG IDCMP_MENUPICK = 0x00000100;
constexpr ULONG IDCMP_CLOSEWINDOW = 0x00000200;
constexpr ULONG IDCMP_RAWKEY = 0x00000400;
constexpr ULONG IDCMP_ACTIVEWINDOW = 0x00040000;
constexpr ULONG IDCMP_INACTIVEWINDOW = 0x00080000;
constexpr ULONG IDCMP_VANILLAKEY = 0x00200000;
constexpr ULONG IDCMP_INTUITICKS = 0x00400000;

// Mouse button codes (IntuiMessage::Code of IDCMP_MOUSEBUTTONS).
constexpr UWORD IECODE_LBUTTON = 0x68;
constexpr UWORD IECODE_RBUTTON = 0x69;
constexpr UWORD IECODE_MBUTTON = 0x6A;
constexpr UWORD IECODE_UP_PREFIX = 0x80; // added to a key or button code on release
constexpr UWORD IECODE_NOBUTTON = 0xFF;
constexpr UWORD SELECTDOWN = IECODE_LBUTTON;                  // 0x68
constexpr UWORD SELECTUP = IECODE_LBUTTON | IECODE_UP_PREFIX; // 0xE8
constexpr UWORD MENUDOWN = IECODE_RBUTTON;                    // 0x69
constexpr UWORD MENUUP = IECODE_RBUTTON | IECODE_UP_PREFIX;   // 0xE9
constexpr UWORD MIDDLEDOWN = IECODE_MBUTTON;
constexpr UWORD MIDDLEUP = IECODE_MBUTTON | IECODE_UP_PREFIX;

// Raw key codes of the keys the layer maps (IntuiMessage::Code of IDCMP_RAWKEY).
constexpr UWORD RAWKEY_SPACE = 0x40;
constexpr UWORD RAWKEY_BACKSPACE = 0x41;
constexpr UWORD RAWKEY_TAB = 0x42;
constexpr UWORD RAWKEY_ENTER = 0x43;
constexpr UWORD RAWKEY_RETURN = 0x44;
constexpr UWORD RAWKEY_ESCAPE = 0x45;
constexpr UWORD RAWKEY_DELETE = 0x46;
constexpr UWORD RAWKEY_UP = 0x4C;
constexpr UWORD RAWKEY_DOWN = 0x4D;
constexpr UWORD RAWKEY_RIGHT = 0x4E;
constexpr UWORD RAWKEY_LEFT = 0x4F;
constexpr UWORD RAWKEY_F1 = 0x50; // F1..F10 are 0x50..0x59
constexpr UWORD RAWKEY_F10 = 0x59;
constexpr UWORD RAWKEY_HELP = 0x5F;

// Qualifiers (IntuiMessage::Qualifier).
constexpr UWORD IEQUALIFIER_LSHIFT = 0x0001;
constexpr UWORD IEQUALIFIER_RSHIFT = 0x0002;
constexpr UWORD IEQUALIFIER_CAPSLOCK = 0x0004;
constexpr UWORD IEQUALIFIER_CONTROL = 0x0008;
constexpr UWORD IEQUALIFIER_LALT = 0x0010;
constexpr UWORD IEQUALIFIER_RALT = 0x0020;
constexpr UWORD IEQUALIFIER_LCOMMAND = 0x0040;
constexpr UWORD IEQUALIFIER_RCOMMAND = 0x0080;
constexpr UWORD IEQUALIFIER_NUMERICPAD = 0x0100;
constexpr UWORD IEQUALIFIER_REPEAT = 0x0200;
constexpr UWORD IEQUALIFIER_MIDBUTTON = 0x1000;
constexpr UWORD IEQUALIFIER_RBUTTON = 0x2000;
constexpr UWORD IEQUALIFIER_LEFTBUTTON = 0x4000;
constexpr UWORD IEQUALIFIER_RELATIVEMOUSE = 0x8000; // carried by every event of the layer

// One event of a window. MouseX/MouseY are window coordinates, the frame of
// _mleft/_mtop; Seconds/Micros the time of the event.
struct IntuiMessage {
    ULONG Class = 0;
    UWORD Code = 0;
    UWORD Qualifier = 0;
    APTR IAddress = nullptr;
    WORD MouseX = 0;
    WORD MouseY = 0;
    ULONG Seconds = 0;
    ULONG Micros = 0;
    Window* IDCMPWindow = nullptr;
};

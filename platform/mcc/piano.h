// Piano.mcc: a keyboard of piano keys. A key pressed or released with the mouse sends
// the object its own key method, so a subclass sees every key event first. The
// identifiers are the ones the system uses by value.
#pragma once

#include <intuition/classes.h>
#include <utility/tagitem.h>

constexpr CONST_STRPTR MUIC_Piano = "Piano.mcc";

constexpr Tag MUIA_Piano_Octaves = 0xFED90003; // I.G LONG: 1..7, 12 keys each (6)
constexpr IPTR MUIM_Piano_Key = 0xFED90001;    // MUIP_Piano_Key

constexpr LONG MUIV_Piano_LowestNote = 36; // the first key, a C

// state: 1 when the key went down, 0 when it came up.
struct MUIP_Piano_Key {
    IPTR MethodID;
    SIPTR note;
    SIPTR state;
};
static_assert(IsMessageLayout<MUIP_Piano_Key>());

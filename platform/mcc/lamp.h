// Lamp.mcc: a small round lamp that shows a state. Its identifiers are the ones the
// system uses by value.
#pragma once

#include <utility/tagitem.h>

constexpr CONST_STRPTR MUIC_Lamp = "Lamp.mcc";

constexpr Tag MUIA_Lamp_Type = 0x85B90001;        // I.G LONG: 3 is the larger transport lamp
constexpr Tag MUIA_Lamp_State = 0x85B90002;       // ISG LONG: 0 off, 1 on; every set notifies
constexpr Tag MUIA_Lamp_RecordLight = 0x85B90004; // .S. ULONG: 0xFFFFFFFF lights it red
constexpr Tag MUIA_Lamp_PlayLight = 0x85B90005;   // .S. ULONG: 0xFFFFFFFF lights it green

constexpr LONG MUIV_Lamp_Type_Transport = 3;
constexpr ULONG MUIV_Lamp_Light = 0xFFFFFFFF;

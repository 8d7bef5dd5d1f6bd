// The file-drop hook: installed with MUIM_Notify on MUIA_AppMessage (MUIM_CallHook,
// &AppMsgHook, MUIV_TriggerValue), it hands the first icon of a drop to the object
// it is called on as method 0x10002 {lock of the icon's drawer, icon name}. Further
// icons of the same drop are left alone.
#pragma once

#include <utility/hooks.h>

constexpr IPTR MUIM_DropFile = 0x10002;

extern Hook AppMsgHook;

// PiKeyboard: the piano keyboard of Piano.mcc with every key event passed to the pi
// object that made it (its MUIA_UserData) before Piano.mcc sees it.
#include "pi_private.h"

#include <mcc/piano.h>

namespace {

IPTR KeyEvent(Class* cl, Object* obj, Msg msg)
{
    auto* data = InstData<PiKeyboardData>(cl, obj);
    IPTR owner = 0;
    GetAttr(MUIA_UserData, obj, &owner);
    data->owner = reinterpret_cast<Object*>(owner);
    const auto* key = reinterpret_cast<MUIP_Piano_Key*>(msg);
    if (data->owner != nullptr) {
        DoMethod(data->owner, MUIM_Pi_Key, key->note, key->state);
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR Dispatcher(Class* cl, Object* obj, Msg msg)
{
    if (msg->MethodID == MUIM_Piano_Key) {
        return KeyEvent(cl, obj, msg);
    }
    return DoSuperMethodA(cl, obj, msg);
}

// One class serves every keyboard. A keyboard lives in its group, which may outlast the
// pi object, so the class goes only at the library's last close.
MUI_CustomClass* keyboardClass = nullptr;

} // namespace

MUI_CustomClass* PiCreateKeyboardClass()
{
    if (keyboardClass == nullptr) {
        keyboardClass =
            MUI_CreateCustomClass(nullptr, MUIC_Piano, nullptr, sizeof(PiKeyboardData), Dispatcher);
    }
    return keyboardClass;
}

void PiDeleteKeyboardClass()
{
    // A keyboard still standing in its group keeps the class; MUI refuses the delete.
    if (keyboardClass != nullptr && MUI_DeleteCustomClass(keyboardClass)) {
        keyboardClass = nullptr;
    }
}

/*
 * The hook function reads the AppMessage pointer from the trigger value in its parameters and
 * forwards one argument.
 */
#include "appmsghook.h"

#include <muimaster/mui.h>

namespace {

IPTR DropFirstIcon(Hook*, APTR object, APTR param)
{
    const auto* message = reinterpret_cast<const AppMessage*>(*static_cast<IPTR*>(param));
    // A drop without arguments or without a list is ignored; the hook returns 0 either way.
    if (message == nullptr || message->am_NumArgs < 1 || message->am_ArgList == nullptr) {
        return 0;
    }
    const WBArg& first = message->am_ArgList[0];
    DoMethod(static_cast<Object*>(object), MUIM_DropFile, first.wa_Lock, first.wa_Name);
    return 0;
}

} // namespace

Hook AppMsgHook = {{}, DropFirstIcon, nullptr, nullptr};

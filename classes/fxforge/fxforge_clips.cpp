// The clips in the lanes: their volume, their removal, and the warning nothing sends.
#include "fxforge_private.h"

#include <classes/sound/sound.h>

namespace {

bool InLane(Object* lane, Object* clip)
{
    return FindMember(lane, [&](Object* member) { return member == clip; }) != nullptr;
}

// Runs from the application's queue, after the clip's "Remove" notification has been
// delivered: the clip and its menu are no longer in use then. A clip that has left
// its lane meanwhile (a second "Remove") is not touched again.
IPTR RemoveNow(Hook*, APTR, APTR param)
{
    const auto* words = static_cast<IPTR*>(param);
    auto* clip = reinterpret_cast<Object*>(words[0]);
    auto* lane = reinterpret_cast<Object*>(words[1]);
    if (!InLane(lane, clip) || DoMethod(lane, MUIM_Group_InitChange) == 0) {
        return 0;
    }
    DoMethod(lane, OM_REMMEMBER, clip);
    MUI_DisposeObject(clip);
    DoMethod(lane, MUIM_Group_ExitChange);
    return 0;
}

Hook removeHook = {{}, RemoveNow, nullptr, nullptr};

} // namespace

void FxforgeSetLaneVolume(Object* lane, LONG volume)
{
    ForEachMember(lane, [&](Object* clip) { SetAttrs(clip, MUIA_Sound_Volume, volume, TAG_DONE); });
}

IPTR FxforgeRemoveClip(Class* cl, Object* obj, Msg msg)
{
    const auto* remove = reinterpret_cast<FxforgeRemoveClipMsg*>(msg);
    if (remove->Clip != nullptr && remove->Lane != nullptr) {
        DoMethod(_app(obj), MUIM_Application_PushMethod, obj, 4, MUIM_CallHook, &removeHook,
                 remove->Clip, remove->Lane);
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR FxforgeNoTrackWarning(Class* cl, Object* obj, Msg msg)
{
    FxforgeRequest(obj, kNoTrackRecordText);
    return DoSuperMethodA(cl, obj, msg);
}

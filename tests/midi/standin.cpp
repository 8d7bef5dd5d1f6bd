#include "standin.h"

#include <classes/drum/drum.h>
#include <classes/midi/midi.h>
#include <classes/pi/pi.h>
#include <muimaster/mui.h>

namespace {

struct StandInData {
    std::vector<TargetCall>* calls;
};

IPTR StandInDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        auto* made = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
        if (made != nullptr) {
            // Allocated only when the superclass made the object; OM_DISPOSE deletes it.
            InstData<StandInData>(cl, made)->calls = new std::vector<TargetCall>;
        }
        return reinterpret_cast<IPTR>(made);
    }
    case OM_DISPOSE:
        delete InstData<StandInData>(cl, obj)->calls;
        return DoSuperMethodA(cl, obj, msg);
    case MUIM_Drum_Trigger:
    case MUIM_Pi_MidiKey: {
        auto* words = reinterpret_cast<IPTR*>(msg);
        // words[0] is the method ID and words[1] its first argument, cut to LONG;
        // FindTask(nullptr) names the task running the dispatcher, so a test can tell which task
        // delivered the call.
        const TargetCall call = {words[0], static_cast<LONG>(words[1]), FindTask(nullptr)};
        InstData<StandInData>(cl, obj)->calls->push_back(call);
        StandInLog().push_back({obj, call});
        return 0;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

MUI_CustomClass* StandInClass()
{
    // A function-local static: created on the first call and never freed.
    static MUI_CustomClass* mcc = MUI_CreateCustomClass(nullptr, MUIC_Notify, nullptr,
                                                        sizeof(StandInData), StandInDispatcher);
    return mcc;
}

} // namespace

Object* NewStandIn()
{
    return NewObject(StandInClass()->mcc_Class, nullptr, TAG_DONE);
}

std::vector<LoggedCall>& StandInLog()
{
    static std::vector<LoggedCall> log;
    return log;
}

const std::vector<TargetCall>& CallsOf(Object* standIn)
{
    // Only valid for objects made by NewStandIn, since it reads this class's instance data.
    return *InstData<StandInData>(StandInClass()->mcc_Class, standIn)->calls;
}

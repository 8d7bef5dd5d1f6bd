/*
 * Defines a MUI Notify subclass whose objects store the three argument words of each
 * MUIM_Recorder_Call, with the calling task, in a per-object vector read through Calls.
 * OpenTestApp wraps a root object in a window inside an application and opens that window.
 */
#include "recorder.h"

#include <new>

namespace {

struct RecorderData {
    std::vector<RecordedCall>* calls;
};

IPTR RecorderDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        auto* made = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
        if (made != nullptr) {
            // Made only when the superclass succeeded; OM_DISPOSE frees it.
            InstData<RecorderData>(cl, made)->calls = new std::vector<RecordedCall>;
        }
        return reinterpret_cast<IPTR>(made);
    }
    case OM_DISPOSE:
        delete InstData<RecorderData>(cl, obj)->calls;
        return DoSuperMethodA(cl, obj, msg);
    case MUIM_Recorder_Call: {
        // words[0] is the method ID, so the three arguments are words[1] to words[3].
        auto* words = reinterpret_cast<IPTR*>(msg);
        InstData<RecorderData>(cl, obj)->calls->push_back(
            {words[1], words[2], words[3], FindTask(nullptr)});
        return TRUE;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

MUI_CustomClass* RecorderClass()
{
    static MUI_CustomClass* mcc = MUI_CreateCustomClass(nullptr, MUIC_Notify, nullptr,
                                                        sizeof(RecorderData), RecorderDispatcher);
    return mcc;
}

} // namespace

Object* NewRecorder()
{
    return NewObject(RecorderClass()->mcc_Class, nullptr, TAG_DONE);
}

std::vector<RecordedCall>& Calls(Object* recorder)
{
    // Only valid for objects made by NewRecorder.
    return *InstData<RecorderData>(RecorderClass()->mcc_Class, recorder)->calls;
}

TestApp OpenTestApp(Object* root, IPTR extraWindowTag, IPTR extraWindowValue)
{
    TestApp test;
    test.window = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Test", MUIA_Window_RootObject,
                                root, extraWindowTag, extraWindowValue, TAG_DONE);
    test.app =
        MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Muitest", MUIA_Application_Base,
                      "Muitest", MUIA_Application_Window, test.window, TAG_DONE);
    // When the application could not be made, the window pointer is cleared and nothing is opened;
    // callers must check test.app.
    if (test.app == nullptr) {
        test.window = nullptr;
        return test;
    }
    SetAttrs(test.window, MUIA_Window_Open, TRUE, TAG_DONE);
    return test;
}

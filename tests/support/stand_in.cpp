#include "stand_in.h"

#include <muimaster/mui.h>
#include <utility/utility.h>

namespace testsupport {
namespace {

constexpr IPTR kFirstOwnMethod = 0xFF00;
constexpr IPTR kLastOwnMethod = 0x1FFFF;

// Instance data, owned by the object: NewStandIn fills both pointers, and OM_DISPOSE deletes them.
struct StandInData {
    StandInRules* rules;
    std::vector<Noted>* noted;
};

void Note(Object* obj, StandInData* data, Noted noted)
{
    noted.standIn = obj;
    noted.task = FindTask(nullptr);
    data->noted->push_back(noted);
    StandInLog().push_back(noted);
}

IPTR StandInDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
    case OM_GET:
    case OM_ADDMEMBER:
    case OM_REMMEMBER:
        return DoSuperMethodA(cl, obj, msg);
    case OM_DISPOSE: {
        auto* data = InstData<StandInData>(cl, obj);
        // The data ends with the object, so it is freed before the superclass disposes of it;
        // deleting null is a no-op for an object that was never filled in.
        delete data->rules;
        delete data->noted;
        return DoSuperMethodA(cl, obj, msg);
    }
    case OM_SET: {
        auto* data = InstData<StandInData>(cl, obj);
        if (data->rules != nullptr && data->rules->sets) {
            TagItem* walk = reinterpret_cast<opSet*>(msg)->ops_AttrList;
            // NextTagItem walks the list, so setting three attributes gives three notes, each with
            // its value as args[0]; the set still reaches the superclass afterwards.
            while (TagItem* tag = NextTagItem(&walk)) {
                Note(obj, data, {nullptr, OM_SET, tag->ti_Tag, {tag->ti_Data}, nullptr});
            }
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    default: {
        auto* data = InstData<StandInData>(cl, obj);
        if (data->rules == nullptr) { // still being made
            return DoSuperMethodA(cl, obj, msg);
        }
        // Word 0 is MethodID, so the arguments start at words + 1; for example, words = 2 copies
        // words[1] and words[2].
        const auto* words = reinterpret_cast<const IPTR*>(msg);
        // The first matching entry wins, and a noted method never reaches the superclass.
        for (const NotedMethod& method : data->rules->methods) {
            if (method.method == msg->MethodID) {
                Note(obj, data,
                     {nullptr, msg->MethodID, 0,
                      std::vector<IPTR>(words + 1, words + 1 + method.words), nullptr});
                return data->rules->answer;
            }
        }
        // Both ends of the range are included; ids outside it, or any id when others is off, go to
        // the superclass unnoted.
        if (data->rules->others && msg->MethodID >= kFirstOwnMethod &&
            msg->MethodID <= kLastOwnMethod) {
            // Only the words every message has: the size of an unknown one is not known.
            Note(obj, data, {nullptr, msg->MethodID, 0, {}, nullptr});
            return data->rules->answer;
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    }
}

MUI_CustomClass* StandInClass()
{
    static MUI_CustomClass* mcc = MUI_CreateCustomClass(nullptr, MUIC_Notify, nullptr,
                                                        sizeof(StandInData), StandInDispatcher);
    return mcc;
}

} // namespace

Object* NewStandIn(const StandInRules& rules)
{
    // The rules are attached only after NewObject returns, so OM_NEW and anything sent during it
    // see null rules.
    Object* obj = NewObject(StandInClass()->mcc_Class, nullptr, TAG_DONE);
    if (obj != nullptr) {
        auto* data = InstData<StandInData>(StandInClass()->mcc_Class, obj);
        data->rules = new StandInRules(rules);
        data->noted = new std::vector<Noted>;
    }
    return obj;
}

std::vector<Noted>& NotedBy(Object* standIn)
{
    // The object must have come from NewStandIn; the reference lasts until the object is disposed.
    return *InstData<StandInData>(StandInClass()->mcc_Class, standIn)->noted;
}

std::vector<Noted>& StandInLog()
{
    static std::vector<Noted> log;
    return log;
}

std::vector<IPTR> MethodsOf(Object* standIn)
{
    std::vector<IPTR> methods;
    for (const Noted& noted : NotedBy(standIn)) {
        // OM_SET notes stand for attributes, so they are left out.
        if (noted.method != OM_SET) {
            methods.push_back(noted.method);
        }
    }
    return methods;
}

} // namespace testsupport

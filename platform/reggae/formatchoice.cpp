// The format-choice group: a MUI group whose cycle offers the formats a mix can be
// saved in, and the encoder for the format chosen in it.
#include <muimaster/mui.h>
#include <new>
#include <reggae/mediaclasses.h>
#include <reggae/pcmencoder.h>

namespace {

// The cycle's entries, in the containers' own names.
CONST_STRPTR kChoices[] = {"WAVE", "AIFF", nullptr};
constexpr LONG kChoiceCount = 2;

struct ChoiceData {
    Object* cycle; // a member of the group, disposed with it
};

IPTR ChoiceNew(Class* cl, Object* obj, opSet* msg)
{
    Object* label = MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "Format", TAG_DONE);
    Object* cycle = MUI_NewObject(MUIC_Cycle, MUIA_Cycle_Entries, kChoices, TAG_DONE);
    Object* bits = MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "16 bits", TAG_DONE);
    // The group takes its members, and disposes of them when it cannot be made.
    TagItem tags[] = {{MUIA_Group_Horiz, TRUE},
                      {MUIA_Group_Child, IPTR(label)},
                      {MUIA_Group_Child, IPTR(cycle)},
                      {MUIA_Group_Child, IPTR(bits)},
                      {TAG_MORE, IPTR(msg->ops_AttrList)}};
    opSet super{OM_NEW, tags, msg->ops_GInfo};
    auto* group = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (group) {
        InstData<ChoiceData>(cl, group)->cycle = cycle;
    }
    return IPTR(group);
}

IPTR ChoiceGet(Class* cl, Object* obj, opGet* msg)
{
    if (msg->opg_AttrID == RGA_FormatName) {
        IPTR active = 0;
        GetAttr(MUIA_Cycle_Active, InstData<ChoiceData>(cl, obj)->cycle, &active);
        *msg->opg_Storage =
            IPTR(kChoices[LONG(active) >= 0 && LONG(active) < kChoiceCount ? active : 0]);
        return TRUE;
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR ChoiceDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return ChoiceNew(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_GET:
        return ChoiceGet(cl, obj, reinterpret_cast<opGet*>(msg));
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

// Made at the first group, in the main task as every MUI call; kept for the
// program's life.
Class* ChoiceClass()
{
    static MUI_CustomClass* mcc =
        MUI_CreateCustomClass(nullptr, MUIC_Group, nullptr, sizeof(ChoiceData), ChoiceDispatcher);
    return mcc ? mcc->mcc_Class : nullptr;
}

bool IsChoiceGroup(Object* obj)
{
    Class* choice = ChoiceClass();
    for (Class* cl = obj && choice ? OCLASS(obj) : nullptr; cl; cl = cl->cl_Super) {
        if (cl == choice) {
            return true;
        }
    }
    return false;
}

} // namespace

Object* ReggaeFormatChoiceA(TagItem* tags)
{
    Class* cl = ChoiceClass();
    return cl ? NewObjectA(cl, nullptr, tags) : nullptr;
}

Object* ReggaeEncoderFromChoice(Object* group, Object* source, ULONG sourcePort, TagItem* tags)
{
    CONST_STRPTR container = nullptr;
    if (!IsChoiceGroup(group) ||
        !GetAttr(RGA_FormatName, group, reinterpret_cast<IPTR*>(&container))) {
        SetErrorSlot(tags, RGERR_MISSING_ARGUMENT);
        return nullptr;
    }
    return NewEncoder(container, source, sourcePort, tags);
}

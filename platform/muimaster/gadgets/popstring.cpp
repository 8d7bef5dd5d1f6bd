// Popstring.mui: a string with a pop-up button beside it, laid out as a row. The
// button's release sends the object MUIM_Popstring_Open, which subclasses answer
// by popping up what they offer.
#include "gadgets_private.h"

#include <new>
#include <utility/utility.h>

namespace mui {

namespace {

// The two members given at creation, kept so that OM_GET can hand them out.
struct PopstringData {
    Object* string = nullptr;
    Object* button = nullptr;
};

// Pixels between the string and the button in the row.
constexpr LONG kButtonSpacing = 1;

IPTR PopstringNew(Class* cl, Object* trueClass, Msg msg)
{
    TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    auto* string = reinterpret_cast<Object*>(GetTagData(MUIA_Popstring_String, 0, tags));
    auto* button = reinterpret_cast<Object*>(GetTagData(MUIA_Popstring_Button, 0, tags));
    // Like a group given a NULL member, the whole object fails and takes its members.
    if (string == nullptr || button == nullptr) {
        MUI_DisposeObject(string);
        MUI_DisposeObject(button);
        return 0;
    }
    // The row's own tags come first, and TAG_MORE chains the caller's list after them, so the
    // superclass reads both as one list.
    IPTR groupTags[] = {MUIA_Group_Horiz,
                        TRUE,
                        MUIA_Group_HorizSpacing,
                        static_cast<IPTR>(kButtonSpacing),
                        MUIA_Group_Child,
                        reinterpret_cast<IPTR>(string),
                        MUIA_Group_Child,
                        reinterpret_cast<IPTR>(button),
                        TAG_MORE,
                        reinterpret_cast<IPTR>(tags)};
    // A copy of the message carrying the new list, so the caller's message is left unchanged.
    opSet groupMsg = *reinterpret_cast<opSet*>(msg);
    groupMsg.ops_AttrList = reinterpret_cast<TagItem*>(groupTags);
    Object* obj = SuperNew(cl, trueClass, reinterpret_cast<Msg>(&groupMsg));
    if (obj == nullptr) {
        return 0;
    }
    auto* data = new (INST_DATA(cl, obj)) PopstringData;
    data->string = string;
    data->button = button;
    // The button sends MUIM_Popstring_Open to this object when its MUIA_Pressed turns FALSE, that
    // is, on release.
    DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, obj, 1, MUIM_Popstring_Open);
    return reinterpret_cast<IPTR>(obj);
}

IPTR PopstringGet(Class* cl, Object* obj, opGet* msg)
{
    auto* data = InstData<PopstringData>(cl, obj);
    switch (msg->opg_AttrID) {
    case MUIA_Popstring_String:
        *msg->opg_Storage = reinterpret_cast<IPTR>(data->string);
        return TRUE;
    case MUIA_Popstring_Button:
        *msg->opg_Storage = reinterpret_cast<IPTR>(data->button);
        return TRUE;
    default:
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

} // namespace

const ULONG kPopstringRecordSize = sizeof(PopstringData);

IPTR PopstringDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return PopstringNew(cl, obj, msg);
    case OM_GET:
        return PopstringGet(cl, obj, reinterpret_cast<opGet*>(msg));
    // The base class has nothing to pop up and answers 0. Subclasses such as Popasl handle the
    // method themselves.
    case MUIM_Popstring_Open:
        return 0;
    case MUIM_GetText:
        // A Popstring's text is its string member's text, so the request is passed on to it
        // unchanged.
        return DoMethodA(InstData<PopstringData>(cl, obj)->string, msg);
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace mui

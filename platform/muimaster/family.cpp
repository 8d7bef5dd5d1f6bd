// Family.mui: an ordered list of member objects (the menus of a strip, the items of
// a menu).
#include "mui_private.h"

#include <new>
#include <utility/utility.h>

namespace mui {

namespace {

IPTR FamilyNew(Class* cl, Object* trueClass, Msg msg)
{
    TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    // The check runs before SuperNew, so when it refuses, no object has been made yet.
    if (RefuseMissingMembers(tags, {MUIA_Family_Child})) {
        return 0;
    }
    Object* obj = SuperNew(cl, trueClass, msg);
    if (obj == nullptr) {
        return 0;
    }
    // The record is constructed in place in the instance memory; OM_DISPOSE runs its destructor by
    // hand.
    auto* data = new (INST_DATA(cl, obj)) FamilyData;
    InitObjectList(&data->children);
    TagItem* state = tags;
    // Each MUIA_Family_Child tag adds one member, so the list keeps the order of the tags.
    while (TagItem* tag = NextTagItem(&state)) {
        if (tag->ti_Tag == MUIA_Family_Child) {
            AdoptMember(&data->children, obj, reinterpret_cast<Object*>(tag->ti_Data));
        }
    }
    return reinterpret_cast<IPTR>(obj);
}

} // namespace

IPTR FamilyDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return FamilyNew(cl, obj, msg);
    case OM_DISPOSE: {
        auto* data = InstData<FamilyData>(cl, obj);
        // Members are disposed before the record is destroyed and before the superclass frees the
        // memory that holds the list.
        DisposeMembers(&data->children);
        data->~FamilyData();
        return DoSuperMethodA(cl, obj, msg);
    }
    case OM_GET:
        // The answer is the address of the list itself, not a copy, so it is valid only while the
        // object exists.
        if (reinterpret_cast<opGet*>(msg)->opg_AttrID == MUIA_Family_List) {
            *reinterpret_cast<opGet*>(msg)->opg_Storage =
                reinterpret_cast<IPTR>(&InstData<FamilyData>(cl, obj)->children);
            return TRUE;
        }
        return DoSuperMethodA(cl, obj, msg);
    case OM_ADDMEMBER:
    // Both methods are handled alike and add the member at the end of the list.
    case MUIM_Family_AddTail:
        AdoptMember(&InstData<FamilyData>(cl, obj)->children, obj,
                    reinterpret_cast<opMember*>(msg)->opam_Object);
        return TRUE;
    case OM_REMMEMBER:
    case MUIM_Family_Remove:
        // Only the member is passed; the family's own list is not named here.
        ReleaseMember(reinterpret_cast<opMember*>(msg)->opam_Object);
        return TRUE;
    case MUIM_FindUData:
        // The object itself is searched first, through its superclass; the members are searched
        // only when that finds nothing.
        if (IPTR self = DoSuperMethodA(cl, obj, msg)) {
            return self;
        }
        return reinterpret_cast<IPTR>(FindUDataIn(&InstData<FamilyData>(cl, obj)->children,
                                                  reinterpret_cast<MUIP_FindUData*>(msg)->udata));
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

FamilyData* FamilyOf(Object* obj)
{
    Class* family = Builtin().family;
    // Any object can be tested: one that is not of the family class or a subclass gives NULL.
    return IsInstance(obj, family) ? InstData<FamilyData>(family, obj) : nullptr;
}

} // namespace mui

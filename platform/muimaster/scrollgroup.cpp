// Scrollgroup.mui: a view on one Virtgroup that may be larger than the window. The
// Scrollgroup holds its contents as its only member; what shows of the contents is
// the Virtgroup's place (MUIA_Virtgroup_Left/Top), which scrolling moves.
#include "group_private.h"

#include <new>
#include <utility/utility.h>

namespace mui {

namespace {

IPTR ScrollgroupNew(Class* cl, Object* trueClass, Msg msg)
{
    TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    auto* contents = reinterpret_cast<Object*>(GetTagData(MUIA_Scrollgroup_Contents, 0, tags));
    if (contents == nullptr) {
        return 0;
    }
    Object* self = SuperNew(cl, trueClass, msg);
    if (self == nullptr) {
        MUI_DisposeObject(contents);
        return 0;
    }
    auto* data = new (INST_DATA(cl, self)) ScrollgroupData;
    data->contents = contents;
    data->useWinBorder = GetTagData(MUIA_Scrollgroup_UseWinBorder, FALSE, tags) != FALSE;
    data->freeHoriz = GetTagData(MUIA_Scrollgroup_FreeHoriz, TRUE, tags) != FALSE;
    data->freeVert = GetTagData(MUIA_Scrollgroup_FreeVert, TRUE, tags) != FALSE;
    // A member as any group's (set up, walked and disposed with the group), whose
    // widget the view shows instead of the group's layout.
    AdoptMember(&GroupOf(self)->children, self, contents);
    MakeScrollView(self, data);
    return reinterpret_cast<IPTR>(self);
}

} // namespace

IPTR ScrollgroupDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return ScrollgroupNew(cl, obj, msg);
    case OM_DISPOSE:
        InstData<ScrollgroupData>(cl, obj)->~ScrollgroupData();
        return DoSuperMethodA(cl, obj, msg);
    case OM_GET: {
        auto* get = reinterpret_cast<opGet*>(msg);
        if (get->opg_AttrID == MUIA_Scrollgroup_Contents) {
            *get->opg_Storage =
                reinterpret_cast<IPTR>(InstData<ScrollgroupData>(cl, obj)->contents);
            return TRUE;
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    // Its contents stay its only member; changes are made inside the contents.
    case OM_ADDMEMBER:
    case OM_REMMEMBER:
        return FALSE;
    case MUIM_Group_InitChange:
    case MUIM_Group_ExitChange:
        return TRUE;
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

ScrollgroupData* ScrollgroupOf(Object* obj)
{
    Class* scrollgroup = Builtin().scrollgroup;
    return IsInstance(obj, scrollgroup) ? InstData<ScrollgroupData>(scrollgroup, obj) : nullptr;
}

} // namespace mui

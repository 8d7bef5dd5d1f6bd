// Group.mui and its relatives: groups lay out their members in rows, columns or a
// grid; Virtgroup.mui may be larger than its view, Scrollgroup.mui scrolls one;
// Balance.mui shares room between its neighbours.
#pragma once

#include <muimaster/area.h>

constexpr CONST_STRPTR MUIC_Group = "Group.mui";
constexpr CONST_STRPTR MUIC_Virtgroup = "Virtgroup.mui";
constexpr CONST_STRPTR MUIC_Scrollgroup = "Scrollgroup.mui";
constexpr CONST_STRPTR MUIC_Balance = "Balance.mui";

constexpr Tag MUIA_Group_Child = 0x80420201;        // I.. Object*: a member (repeatable)
constexpr Tag MUIA_Group_Horiz = 0x80420202;        // I.. BOOL: a row, else a column
constexpr Tag MUIA_Group_Columns = 0x80420203;      // I.. LONG: a grid of this many columns
constexpr Tag MUIA_Group_Rows = 0x80420204;         // I.. LONG: a grid of this many rows
constexpr Tag MUIA_Group_SameHeight = 0x80420205;   // I.. BOOL
constexpr Tag MUIA_Group_SameWidth = 0x80420206;    // I.. BOOL
constexpr Tag MUIA_Group_SameSize = 0x80420207;     // I.. BOOL
constexpr Tag MUIA_Group_HorizSpacing = 0x80420208; // I.. LONG: pixels between members
constexpr Tag MUIA_Group_VertSpacing = 0x80420209;  // I.. LONG
constexpr Tag MUIA_Group_Spacing = 0x8042020A;      // I.. LONG: both
constexpr Tag MUIA_Group_ChildList = 0x8042020B;    // ..G MinList*: see ForEachMember

constexpr IPTR MUIM_Group_InitChange = 0x80420240; // answers TRUE; then OM_ADDMEMBER/_REMMEMBER
constexpr IPTR MUIM_Group_ExitChange = 0x80420241; // lays out and draws the new members

// The walks of intuition/classes.h over the members of a group (its
// MUIA_Group_ChildList), in order; a NULL group or an object that is no group has none.
template <typename Found> Object* FindMember(Object* group, Found found)
{
    IPTR list = 0;
    if (GetAttr(MUIA_Group_ChildList, group, &list) == 0) {
        return nullptr;
    }
    return FindMember(reinterpret_cast<MinList*>(list), found);
}

template <typename Each> void ForEachMember(Object* group, Each each)
{
    FindMember(group, [&](Object* member) {
        each(member);
        return false;
    });
}

// What shows of a Virtgroup inside a Scrollgroup: its place in the group (set it to
// scroll; kept inside the group), and the group's whole size.
constexpr Tag MUIA_Virtgroup_Left = 0x80420260;   // .SG LONG
constexpr Tag MUIA_Virtgroup_Top = 0x80420261;    // .SG LONG
constexpr Tag MUIA_Virtgroup_Width = 0x80420262;  // ..G LONG
constexpr Tag MUIA_Virtgroup_Height = 0x80420263; // ..G LONG

constexpr Tag MUIA_Scrollgroup_Contents = 0x80420270;     // I.G Object*: a Virtgroup, owned
constexpr Tag MUIA_Scrollgroup_UseWinBorder = 0x80420271; // I.. BOOL
constexpr Tag MUIA_Scrollgroup_FreeHoriz = 0x80420272;    // I.. BOOL (TRUE)
constexpr Tag MUIA_Scrollgroup_FreeVert = 0x80420273;     // I.. BOOL (TRUE)

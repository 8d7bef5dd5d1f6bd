// The records of Group.mui, Virtgroup.mui and Scrollgroup.mui.
#pragma once

#include "mui_private.h"

class QBoxLayout;
class QGridLayout;
class QLayout;
class QScrollArea;

namespace mui {

struct GroupData {
    MinList children;
    bool horiz = false;
    LONG columns = 0;
    LONG rows = 0;
    bool sameHeight = false;
    bool sameWidth = false;
    LONG horizSpacing = -1; // -1: the layer's default
    LONG vertSpacing = -1;
    QLayout* layout = nullptr; // the members' layout in the group's widget
    LONG changeDepth = 0;      // nesting of MUIM_Group_InitChange
};

// Virtgroup.mui: a group that may be larger than what shows of it. `left` and `top`
// are the place of the part that shows, inside the group; a Scrollgroup moves it.
struct VirtgroupData {
    LONG left = 0;
    LONG top = 0;
};

// Scrollgroup.mui: a view on one Virtgroup (its only member), with scroll bars.
struct ScrollgroupData {
    Object* contents = nullptr;
    bool useWinBorder = false;
    bool freeHoriz = true;
    bool freeVert = true;
    QScrollArea* view = nullptr; // made by the widget side; a child of the group's widget
};

GroupData* GroupOf(Object* obj); // NULL for an object that is no group
// Takes `member` into the group's list and its widget into the group's widget.
void AddGroupMember(Object* group, GroupData* data, Object* member);
// Puts the members' widgets into the layout again, in list order.
void RelayoutGroup(Object* group);
// Limits a group's widget to the largest size its members allow.
void LimitGroupToLayout(Object* group);
// Lays a shown group out again after its members changed size, up to its window.
void RefreshGroup(Object* group);
// The sizes of a group from its members' sizes (MUIM_AskMinMax of each): along the
// group they add up with the spacing, across it the largest minimum and the smallest
// maximum hold; a grid adds up its rows and columns.
void GroupMinMax(Object* group, MUI_MinMax* mm);

// Balance.mui (balance.cpp): the axis of the bar's group, and a drag of the bar by
// `delta` pixels along it from where it was grabbed.
bool BalanceIsHorizontal(Object* balance);
void BalanceGrab(Object* balance);
void BalanceDrag(Object* balance, LONG delta);
void BalanceRelease(Object* balance);

VirtgroupData* VirtgroupOf(Object* obj);     // NULL for an object that is no Virtgroup
ScrollgroupData* ScrollgroupOf(Object* obj); // NULL for an object that is no Scrollgroup
// What the view shows moved (the user scrolled): the Virtgroup notes its new place.
void VirtgroupMoved(Object* virtgroup, LONG left, LONG top);

// The widget side of a Scrollgroup (scrollgroup_widget.cpp): makes the view that
// shows the contents' widget; moves the view to a place of the contents (kept inside
// it) and answers the place it took.
void MakeScrollView(Object* scrollgroup, ScrollgroupData* data);
void ScrollViewTo(ScrollgroupData* data, LONG* left, LONG* top);

} // namespace mui

// Group.mui's record (also of Virtgroup.mui and Scrollgroup.mui).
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
    QLayout* layout = nullptr;         // the members' layout in the group's widget
    QScrollArea* scrollArea = nullptr; // a Scrollgroup's view of its contents
    bool useWinBorder = false;
    LONG changeDepth = 0; // nesting of MUIM_Group_InitChange
};

GroupData* GroupOf(Object* obj); // NULL for an object that is no group
// Takes `member` into the group's list and its widget into the group's widget.
void AddGroupMember(Object* group, GroupData* data, Object* member);
// Puts the members' widgets into the layout again, in list order.
void RelayoutGroup(Object* group);
// Limits a group's widget to the largest size its members allow.
void LimitGroupToLayout(Object* group);

} // namespace mui

// Group.mui and Virtgroup.mui: members laid out by a Qt layout in the group's
// widget, in the order of the member list; a Virtgroup keeps the place of what
// shows of it.
#include "group_private.h"
#include "mui_qt.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <new>
#include <utility/utility.h>

namespace mui {

namespace {

// Spacing uses this when a stored spacing is negative. Spacings set through tags are clamped to
// 0..1000 and never fall to it.
constexpr int kDefaultSpacing = 4;

// Called by GroupNew before MakeLayout, which reads these fields once to build the layout. Unknown
// tags are skipped; SameSize sets both flags.
void SetGroupAttributes(GroupData* data, TagItem* tags)
{
    TagItem* state = tags;
    while (TagItem* tag = NextTagItem(&state)) {
        const auto value = static_cast<LONG>(tag->ti_Data);
        switch (tag->ti_Tag) {
        case MUIA_Group_Horiz:
            data->horiz = value != 0;
            break;
        case MUIA_Group_Columns:
            data->columns = std::clamp<LONG>(value, 0, 1000);
            break;
        case MUIA_Group_Rows:
            data->rows = std::clamp<LONG>(value, 0, 1000);
            break;
        case MUIA_Group_SameHeight:
            data->sameHeight = value != 0;
            break;
        case MUIA_Group_SameWidth:
            data->sameWidth = value != 0;
            break;
        case MUIA_Group_SameSize:
            data->sameHeight = data->sameWidth = value != 0;
            break;
        case MUIA_Group_HorizSpacing:
            data->horizSpacing = std::clamp<LONG>(value, 0, 1000);
            break;
        case MUIA_Group_VertSpacing:
            data->vertSpacing = std::clamp<LONG>(value, 0, 1000);
            break;
        case MUIA_Group_Spacing:
            data->horizSpacing = data->vertSpacing = std::clamp<LONG>(value, 0, 1000);
            break;
        default:
            break;
        }
    }
}

int Spacing(LONG value)
{
    return value >= 0 ? static_cast<int>(value) : kDefaultSpacing;
}

// Builds a grid when either columns or rows is positive, otherwise a box along the group's
// direction. A box spaces only along its axis, so it takes just the matching spacing.
void MakeLayout(GroupData* data, QWidget* widget)
{
    if (data->columns > 0 || data->rows > 0) {
        auto* grid = new QGridLayout(widget);
        grid->setHorizontalSpacing(Spacing(data->horizSpacing));
        grid->setVerticalSpacing(Spacing(data->vertSpacing));
        grid->setContentsMargins(0, 0, 0, 0);
        data->layout = grid;
    } else {
        auto* box =
            new QBoxLayout(data->horiz ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, widget);
        box->setSpacing(Spacing(data->horiz ? data->horizSpacing : data->vertSpacing));
        box->setContentsMargins(0, 0, 0, 0);
        data->layout = box;
    }
}

// Gives the stretch factor RelayoutGroup hands the box layout. The axis's own weight applies when
// it is non-negative, otherwise the general weight, clamped to 0..10000. A member without area
// data gets 100.
LONG WeightOf(Object* member, bool horiz)
{
    AreaData* area = AreaOf(member);
    if (area == nullptr) {
        return 100;
    }
    const LONG axis = horiz ? area->horizWeight : area->vertWeight;
    const LONG weight = std::clamp<LONG>(axis >= 0 ? axis : area->weight, 0, 10000);
    // A group left at the usual weight that holds only members of weight 0 (labels)
    // takes no room beyond its own either: the column of a track row's channel labels
    // leaves the width to the lane's spacer, so the lanes of all rows line up.
    GroupData* group = GroupOf(member);
    // Only a group with no axis weight and a general weight of exactly 100 gets the label rule.
    if (group == nullptr || axis >= 0 || area->weight != 100) {
        return weight;
    }
    bool any = false;
    // This looks for the first shown member with a positive weight, recursing into nested groups.
    // Hidden members count for nothing.
    const Object* weighted = FindMember(&group->children, [&](Object* child) {
        AreaData* childArea = AreaOf(child);
        if (childArea == nullptr || !childArea->showMe) {
            return false;
        }
        any = true;
        return WeightOf(child, horiz) > 0;
    });
    // Returns 0 only when some member shows and none of them weighs. Two weight-0 labels give 0;
    // adding a field of weight 100 gives 100. An empty or all-hidden group keeps its weight.
    return any && weighted == nullptr ? 0 : weight;
}

// The largest size a member's widget takes: its own limit, and for a group or a
// gadget the limit of what it holds.
QSize MaximumOf(QWidget* widget)
{
    // Start from the widget's own limit. If it is 10000 tall and its layout's totals are a 20
    // maximum and a 30 minimum, the result is 30.
    QSize max = widget->maximumSize();
    if (QLayout* layout = widget->layout(); layout != nullptr && layout->count() > 0) {
        // Never below what the members need: a row of short labels beside a taller
        // field must not squeeze the field.
        max = max.boundedTo(layout->totalMaximumSize()).expandedTo(layout->totalMinimumSize());
    }
    // Never below the widget's own minimum: a member a balance made larger than what
    // it holds would need keeps that size.
    return max.expandedTo(widget->minimumSize()).boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

// A group is no larger than its members let it be, so that the room left goes to its
// neighbours (a lane of clips beside a spacer stays as wide as its clips): along the
// group the members' limits add up, across it the smallest limit holds. An empty
// group is a spacer and takes whatever room is left.
void LimitToMembers(QWidget* widget);

void LimitToLayout(QWidget* widget)
{
    LimitToMembers(widget);
    if (auto* area = dynamic_cast<AreaWidget*>(widget)) {
        HoldBalancedSize(area->object());
    }
}

void LimitToMembers(QWidget* widget)
{
    auto* area = dynamic_cast<AreaWidget*>(widget);
    GroupData* data = area != nullptr ? GroupOf(area->object()) : nullptr;
    if (data == nullptr || data->layout == nullptr) {
        return;
    }
    // A grid takes its limit from its layout's totals via MaximumOf. The invalidate makes those
    // totals be computed again.
    auto* box = dynamic_cast<QBoxLayout*>(data->layout);
    if (box == nullptr) {
        data->layout->invalidate();
        widget->setMaximumSize(MaximumOf(widget));
        return;
    }
    const bool horiz = data->horiz;
    long along = 0;
    int across = QWIDGETSIZE_MAX;
    int minAcross = 0;
    int shown = 0;
    for (int i = 0; i < box->count(); ++i) {
        QWidget* member = box->itemAt(i)->widget();
        if (member == nullptr || member->isHidden()) {
            continue;
        }
        const QSize max = MaximumOf(member);
        const QSize min = member->minimumSizeHint().expandedTo(member->minimumSize());
        // The sum is kept in a long so that several unbounded members cannot overflow an int.
        along += horiz ? max.width() : max.height();
        across = std::min(across, horiz ? max.height() : max.width());
        minAcross = std::max(minAcross, horiz ? min.height() : min.width());
        ++shown;
    }
    // With no shown member the group is a spacer and unbounded.
    if (shown == 0) {
        widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        return;
    }
    const QMargins margins = widget->contentsMargins();
    // Add the spacing between shown members and the margins along the axis. Three members of 50,
    // 60 and 70 with spacing 4 and no margins give 188.
    along += long{box->spacing()} * (shown - 1) +
             (horiz ? margins.left() + margins.right() : margins.top() + margins.bottom());
    const int alongLimit = static_cast<int>(std::min<long>(along, QWIDGETSIZE_MAX));
    // The smallest limit across holds, but never below the largest minimum across.
    int acrossLimit = std::max(across, minAcross);
    // Margins are added only to a finite limit, so an unbounded one stays at the cap.
    if (acrossLimit < QWIDGETSIZE_MAX) {
        acrossLimit += horiz ? margins.top() + margins.bottom() : margins.left() + margins.right();
    }
    acrossLimit = std::min(acrossLimit, QWIDGETSIZE_MAX);
    const AreaData* fixed = AreaOf(area->object());
    // A fixed width or height overrides the limit worked out from the members.
    widget->setMaximumSize(
        fixed->fixWidth > 0 ? fixed->fixWidth : (horiz ? alongLimit : acrossLimit),
        fixed->fixHeight > 0 ? fixed->fixHeight : (horiz ? acrossLimit : alongLimit));
}

// Set up the members that came while the group was shown, and lay them out.
void FinishChange(Object* group, GroupData* data)
{
    AreaData* area = AreaOf(group);
    // Members are set up here only when the group already is; otherwise the group's own MUIM_Setup
    // sets them up later.
    if (area->setup) {
        ForEachMember(&data->children,
                      [&](Object* member) { SetupTree(member, &area->renderInfo); });
        UpdateMinMaxTree(group);
    }
    RelayoutGroup(group);
    // The new sizes count in every group up to the window.
    QWidget* top = area->widget;
    // Walks from the group's widget through every parent, invalidating each layout and renewing
    // each limit. `top` ends at the outermost widget.
    for (QWidget* w = area->widget; w != nullptr; w = w->parentWidget()) {
        if (w->layout() != nullptr) {
            w->layout()->invalidate();
        }
        LimitToLayout(w);
        top = w;
    }
    // The layout is activated only once the tree is set up.
    if (area->setup && top->layout() != nullptr) {
        top->layout()->activate();
        // The window grows to the new members before they are drawn.
        ShowChangesNow();
    }
    area->widget->update();
}

} // namespace

// Adopts the member into the list and moves its widget under the group's widget, shown or hidden
// as its showMe says. Placing it in the layout is left to a later RelayoutGroup.
void AddGroupMember(Object* group, GroupData* data, Object* member)
{
    QWidget* groupWidget = AreaWidgetOf(group);
    AdoptMember(&data->children, group, member);
    if (QWidget* widget = AreaWidgetOf(member)) {
        widget->setParent(groupWidget);
        widget->setVisible(AreaOf(member)->showMe);
    }
}

namespace {

IPTR GroupNew(Class* cl, Object* trueClass, Msg msg)
{
    TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    if (RefuseMissingMembers(tags, {MUIA_Group_Child})) {
        return 0;
    }
    Object* obj = SuperNew(cl, trueClass, msg);
    if (obj == nullptr) {
        // If the superclass fails, no group owns the members given as tags, so they are disposed
        // here.
        TagItem* state = tags;
        while (TagItem* tag = NextTagItem(&state)) {
            if (tag->ti_Tag == MUIA_Group_Child) {
                MUI_DisposeObject(reinterpret_cast<Object*>(tag->ti_Data));
            }
        }
        return 0;
    }
    auto* data = new (INST_DATA(cl, obj)) GroupData;
    InitObjectList(&data->children);
    // Attributes come before MakeLayout, which reads them, and the superclass has already made the
    // widget it needs.
    SetGroupAttributes(data, tags);
    MakeLayout(data, AreaWidgetOf(obj));
    TagItem* state = tags;
    while (TagItem* tag = NextTagItem(&state)) {
        if (tag->ti_Tag == MUIA_Group_Child) {
            AddGroupMember(obj, data, reinterpret_cast<Object*>(tag->ti_Data));
        }
    }
    // One layout pass after all members are added, not one per member.
    RelayoutGroup(obj);
    return reinterpret_cast<IPTR>(obj);
}

IPTR GroupDispose(Class* cl, Object* obj, Msg msg)
{
    auto* data = InstData<GroupData>(cl, obj);
    // Members go before the record and before the superclass's own disposal.
    DisposeMembers(&data->children);
    data->~GroupData();
    return DoSuperMethodA(cl, obj, msg);
}

IPTR GroupGet(Class* cl, Object* obj, opGet* msg)
{
    auto* data = InstData<GroupData>(cl, obj);
    switch (msg->opg_AttrID) {
    case MUIA_Group_ChildList:
        *msg->opg_Storage = reinterpret_cast<IPTR>(&data->children);
        return TRUE;
    case MUIA_Group_Horiz:
        *msg->opg_Storage = data->horiz;
        return TRUE;
    case MUIA_Group_Columns:
        *msg->opg_Storage = static_cast<IPTR>(data->columns);
        return TRUE;
    default:
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR GroupRemMember(Object* obj, GroupData* data, Object* member)
{
    // Only a member of this very group is removed; anything else returns FALSE and changes
    // nothing.
    if (member == nullptr || _parent(member) != obj) {
        return FALSE;
    }
    // The member is cleaned up and released, and its widget is hidden and unparented so it leaves
    // the group's widget.
    CleanupTree(member);
    ReleaseMember(member);
    if (QWidget* widget = AreaWidgetOf(member)) {
        widget->hide();
        widget->setParent(nullptr);
    }
    // Inside an InitChange/ExitChange pair, the layout work waits for the outermost ExitChange.
    if (data->changeDepth == 0) {
        FinishChange(obj, data);
    }
    return TRUE;
}

IPTR GroupAskMinMax(Class* cl, Object* obj, Msg msg)
{
    DoSuperMethodA(cl, obj, msg);
    if (MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo) {
        GroupMinMax(obj, mm);
    }
    return 0;
}

} // namespace

IPTR GroupDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return GroupNew(cl, obj, msg);
    case OM_DISPOSE:
        return GroupDispose(cl, obj, msg);
    case OM_GET:
        return GroupGet(cl, obj, reinterpret_cast<opGet*>(msg));
    case OM_ADDMEMBER: {
        auto* data = InstData<GroupData>(cl, obj);
        Object* member = reinterpret_cast<opMember*>(msg)->opam_Object;
        if (member == nullptr) {
            return FALSE;
        }
        AddGroupMember(obj, data, member);
        if (data->changeDepth == 0) {
            FinishChange(obj, data);
        }
        return TRUE;
    }
    case OM_REMMEMBER:
        return GroupRemMember(obj, InstData<GroupData>(cl, obj),
                              reinterpret_cast<opMember*>(msg)->opam_Object);
    case MUIM_Group_InitChange:
        ++InstData<GroupData>(cl, obj)->changeDepth;
        return TRUE;
    case MUIM_Group_ExitChange: {
        auto* data = InstData<GroupData>(cl, obj);
        // An ExitChange at depth 0 does nothing. Two InitChanges then two ExitChanges run
        // FinishChange once, at the second.
        if (data->changeDepth > 0 && --data->changeDepth == 0) {
            FinishChange(obj, data);
        }
        return TRUE;
    }
    case MUIM_Setup: {
        if (DoSuperMethodA(cl, obj, msg) == 0) {
            return FALSE;
        }
        auto* info = reinterpret_cast<MUIP_Setup*>(msg)->RenderInfo;
        // Members are set up with the same render info, only after the group itself succeeded.
        ForEachMember(&InstData<GroupData>(cl, obj)->children,
                      [&](Object* member) { SetupTree(member, info); });
        return TRUE;
    }
    case MUIM_Cleanup: {
        // Members are cleaned up before the group's own cleanup, the reverse of setup.
        ForEachMember(&InstData<GroupData>(cl, obj)->children, CleanupTree);
        return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_AskMinMax:
        return GroupAskMinMax(cl, obj, msg);
    case MUIM_FindUData:
        // The group itself is matched first, then its members are searched.
        if (IPTR self = DoSuperMethodA(cl, obj, msg)) {
            return self;
        }
        return reinterpret_cast<IPTR>(FindUDataIn(&InstData<GroupData>(cl, obj)->children,
                                                  reinterpret_cast<MUIP_FindUData*>(msg)->udata));
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

namespace {

// Moves what shows of a Virtgroup: through its Scrollgroup's view when it has one,
// which keeps the place inside the group.
void MoveVirtgroup(Object* obj, VirtgroupData* data, TagItem* tags)
{
    // Starts from the stored place. Negative values become 0, and nothing happens unless a tag
    // names left or top.
    LONG left = data->left;
    LONG top = data->top;
    bool moved = false;
    TagItem* state = tags;
    while (TagItem* tag = NextTagItem(&state)) {
        if (tag->ti_Tag == MUIA_Virtgroup_Left || tag->ti_Tag == MUIA_Virtgroup_Top) {
            const LONG value = std::max<LONG>(static_cast<LONG>(tag->ti_Data), 0);
            (tag->ti_Tag == MUIA_Virtgroup_Left ? left : top) = value;
            moved = true;
        }
    }
    if (!moved) {
        return;
    }
    // Only when this group is its Scrollgroup's contents does the view move, and it may adjust
    // left and top before they are stored.
    if (ScrollgroupData* scroll = ScrollgroupOf(_parent(obj));
        scroll != nullptr && scroll->contents == obj) {
        ScrollViewTo(scroll, &left, &top);
    }
    data->left = left;
    data->top = top;
}

} // namespace

IPTR VirtgroupDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        Object* made = SuperNew(cl, obj, msg);
        if (made != nullptr) {
            // Constructs the Virtgroup's own record in its class's instance memory; OM_DISPOSE
            // destroys it.
            new (INST_DATA(cl, made)) VirtgroupData;
        }
        return reinterpret_cast<IPTR>(made);
    }
    case OM_DISPOSE:
        InstData<VirtgroupData>(cl, obj)->~VirtgroupData();
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET:
        MoveVirtgroup(obj, InstData<VirtgroupData>(cl, obj),
                      reinterpret_cast<opSet*>(msg)->ops_AttrList);
        // The tags still go on to the superclass after the place is taken from them.
        return DoSuperMethodA(cl, obj, msg);
    case OM_GET: {
        auto* get = reinterpret_cast<opGet*>(msg);
        auto* data = InstData<VirtgroupData>(cl, obj);
        switch (get->opg_AttrID) {
        case MUIA_Virtgroup_Left:
            *get->opg_Storage = static_cast<IPTR>(data->left);
            return TRUE;
        case MUIA_Virtgroup_Top:
            *get->opg_Storage = static_cast<IPTR>(data->top);
            return TRUE;
        case MUIA_Virtgroup_Width:
            *get->opg_Storage = static_cast<IPTR>(_width(obj));
            return TRUE;
        case MUIA_Virtgroup_Height:
            *get->opg_Storage = static_cast<IPTR>(_height(obj));
            return TRUE;
        default:
            return DoSuperMethodA(cl, obj, msg);
        }
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

VirtgroupData* VirtgroupOf(Object* obj)
{
    Class* virtgroup = Builtin().virtgroup;
    return IsInstance(obj, virtgroup) ? InstData<VirtgroupData>(virtgroup, obj) : nullptr;
}

// Stores the place without moving any view, unlike MoveVirtgroup. It does nothing for an object
// that is not a Virtgroup.
void VirtgroupMoved(Object* virtgroup, LONG left, LONG top)
{
    if (VirtgroupData* data = VirtgroupOf(virtgroup)) {
        data->left = left;
        data->top = top;
    }
}

void RefreshGroup(Object* group)
{
    if (GroupData* data = GroupOf(group)) {
        FinishChange(group, data);
    }
}

void LimitGroupToLayout(Object* group)
{
    if (QWidget* widget = AreaWidgetOf(group)) {
        LimitToLayout(widget);
    }
}

GroupData* GroupOf(Object* obj)
{
    Class* group = Builtin().group;
    return IsInstance(obj, group) ? InstData<GroupData>(group, obj) : nullptr;
}

void RelayoutGroup(Object* group)
{
    GroupData* data = GroupOf(group);
    if (data == nullptr || data->layout == nullptr) {
        return;
    }
    // Only the layout items are deleted; the members' widgets stay and are added back below in
    // list order.
    while (QLayoutItem* item = data->layout->takeAt(0)) {
        delete item;
    }
    auto* grid = dynamic_cast<QGridLayout*>(data->layout);
    auto* box = dynamic_cast<QBoxLayout*>(data->layout);
    int index = 0;
    ForEachMember(&data->children, [&](Object* member) {
        QWidget* widget = AreaWidgetOf(member);
        if (widget == nullptr) {
            // A member without a widget takes no cell, because the index does not advance.
            return;
        }
        if (grid != nullptr) {
            const int columns = data->columns > 0 ? data->columns : 0;
            const int rows = data->rows > 0 ? data->rows : 0;
            // With columns the grid fills row by row; otherwise it fills column by column over
            // `rows`. A grid exists only when one of them is positive. For columns 3, index 4 goes
            // to row 1, column 1; for rows 2, index 3 also goes to row 1, column 1.
            const int row = columns > 0 ? index / columns : index % rows;
            const int column = columns > 0 ? index % columns : index / rows;
            grid->addWidget(widget, row, column);
        } else if (box != nullptr) {
            // The member's weight becomes its stretch factor, so weight-0 members keep their size.
            box->addWidget(widget, WeightOf(member, data->horiz));
        }
        ++index;
    });
}

} // namespace mui

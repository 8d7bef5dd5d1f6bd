// Balance.mui: a bar between two members of a group. Dragging it shares the room of
// its two neighbours: what one gains the other gives, as far as the giver can shrink
// (never below its minimum); past that the group grows, as a virtual group can. The
// neighbours keep the sizes it gave them.
#include "area_private.h"
#include "group_private.h"

#include <algorithm>
#include <new>

namespace mui {

namespace {

constexpr LONG kThickness = 6;

struct BalanceData {
    bool dragging = false;
    Object* previous = nullptr; // the shown neighbours in the group's member list
    Object* next = nullptr;
    LONG startPrevious = 0; // their sizes along the group when the drag began
    LONG startNext = 0;
    LONG minPrevious = 0;
    LONG minNext = 0;
};

BalanceData* BalanceOf(Object* obj)
{
    Class* balance = Builtin().balance;
    return IsInstance(obj, balance) ? InstData<BalanceData>(balance, obj) : nullptr;
}

bool Shown(Object* obj)
{
    AreaData* area = AreaOf(obj);
    return area != nullptr && area->showMe;
}

LONG SizeAlong(Object* obj, bool horiz)
{
    return horiz ? _width(obj) : _height(obj);
}

LONG MinimumAlong(Object* obj, bool horiz)
{
    MUI_MinMax mm;
    DoMethod(obj, MUIM_AskMinMax, &mm);
    return std::max<LONG>(horiz ? mm.MinWidth : mm.MinHeight, 1);
}

} // namespace

ULONG BalanceRecordSize()
{
    return sizeof(BalanceData);
}

bool BalanceIsHorizontal(Object* balance)
{
    GroupData* group = GroupOf(_parent(balance));
    return group != nullptr && group->horiz;
}

void BalanceGrab(Object* balance)
{
    BalanceData* data = BalanceOf(balance);
    GroupData* group = GroupOf(_parent(balance));
    if (data == nullptr || group == nullptr) {
        return;
    }
    *data = BalanceData{};
    Object* before = nullptr;
    bool passed = false;
    data->next = FindMember(&group->children, [&](Object* member) {
        if (member == balance) {
            passed = true;
        } else if (Shown(member) && !passed) {
            before = member;
        } else if (Shown(member) && passed) {
            return true;
        }
        return false;
    });
    data->previous = before;
    if (data->previous == nullptr || data->next == nullptr) {
        return;
    }
    const bool horiz = group->horiz;
    data->startPrevious = SizeAlong(data->previous, horiz);
    data->startNext = SizeAlong(data->next, horiz);
    data->minPrevious = MinimumAlong(data->previous, horiz);
    data->minNext = MinimumAlong(data->next, horiz);
    data->dragging = true;
}

void BalanceDrag(Object* balance, LONG delta)
{
    BalanceData* data = BalanceOf(balance);
    if (data == nullptr || !data->dragging) {
        return;
    }
    const LONG previous = std::max(data->startPrevious + delta, data->minPrevious);
    const LONG next = std::max(data->startNext - (previous - data->startPrevious), data->minNext);
    AreaOf(data->previous)->balancedSize = previous;
    AreaOf(data->next)->balancedSize = next;
    HoldBalancedSize(data->previous);
    HoldBalancedSize(data->next);
    RefreshGroup(_parent(balance));
}

void BalanceRelease(Object* balance)
{
    if (BalanceData* data = BalanceOf(balance)) {
        data->dragging = false;
    }
}

IPTR BalanceDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        Object* made = SuperNew(cl, obj, msg);
        if (made != nullptr) {
            new (INST_DATA(cl, made)) BalanceData;
        }
        return reinterpret_cast<IPTR>(made);
    }
    case OM_DISPOSE:
        InstData<BalanceData>(cl, obj)->~BalanceData();
        return DoSuperMethodA(cl, obj, msg);
    case MUIM_Cleanup:
        // A neighbour may go while the bar is not shown.
        InstData<BalanceData>(cl, obj)->dragging = false;
        return DoSuperMethodA(cl, obj, msg);
    case MUIM_AskMinMax: {
        DoSuperMethodA(cl, obj, msg);
        MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
        if (mm != nullptr && BalanceIsHorizontal(obj)) {
            mm->MinWidth = mm->DefWidth = mm->MaxWidth = kThickness;
            mm->MaxHeight = MUI_MAXMAX;
        } else if (mm != nullptr) {
            mm->MinHeight = mm->DefHeight = mm->MaxHeight = kThickness;
            mm->MaxWidth = MUI_MAXMAX;
        }
        return 0;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace mui

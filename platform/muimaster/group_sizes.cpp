// The sizes of a group worked out from its members' sizes, as MUI lays out: along
// the group they add up, across it the members share one size.
#include "area_private.h"
#include "group_private.h"

#include <algorithm>
#include <vector>

namespace mui {

namespace {

constexpr LONG kDefaultSpacing = 4; // as the group's layout spaces its members

// One axis of a size: minimum, default and maximum.
struct Extent {
    long long min = 0;
    long long def = 0;
    long long max = 0;
};

Extent WidthOf(const MUI_MinMax& mm)
{
    return {mm.MinWidth, mm.DefWidth, std::max(mm.MaxWidth, mm.MinWidth)};
}

Extent HeightOf(const MUI_MinMax& mm)
{
    return {mm.MinHeight, mm.DefHeight, std::max(mm.MaxHeight, mm.MinHeight)};
}

// Members side by side: their extents and the gaps between them add up.
Extent Along(const std::vector<Extent>& members, LONG spacing)
{
    Extent sum;
    for (const Extent& e : members) {
        sum.min += e.min;
        sum.def += e.def;
        sum.max += e.max;
    }
    const long long gaps = members.empty() ? 0 : (long long){spacing} * (members.size() - 1);
    return {sum.min + gaps, sum.def + gaps, sum.max + gaps};
}

// Members sharing one extent: the largest minimum, the smallest maximum (never below
// that minimum).
Extent Across(const std::vector<Extent>& members)
{
    Extent shared{0, 0, MUI_MAXSIZE};
    for (const Extent& e : members) {
        shared.min = std::max(shared.min, e.min);
        shared.def = std::max(shared.def, e.def);
        shared.max = std::min(shared.max, e.max);
    }
    shared.max = std::max(shared.max, shared.min);
    shared.def = std::clamp(shared.def, shared.min, shared.max);
    return shared;
}

// Rows or columns of a grid: each line is as wide as its widest member, the lines
// add up. `lineOf` is the line of each member.
Extent Lines(const std::vector<Extent>& members, const std::vector<std::size_t>& lineOf,
             LONG spacing)
{
    std::vector<Extent> lines;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (lineOf[i] >= lines.size()) {
            lines.resize(lineOf[i] + 1);
        }
        Extent& widest = lines[lineOf[i]];
        widest.min = std::max(widest.min, members[i].min);
        widest.def = std::max(widest.def, members[i].def);
        widest.max = std::max(widest.max, members[i].max);
    }
    return Along(lines, spacing);
}

LONG Spacing(LONG value)
{
    return value >= 0 ? value : kDefaultSpacing;
}

void Add(LONG& size, long long extra)
{
    size = static_cast<LONG>(std::clamp<long long>(size + extra, 0, MUI_MAXSIZE));
}

} // namespace

void GroupMinMax(Object* group, MUI_MinMax* mm)
{
    GroupData* data = GroupOf(group);
    if (data == nullptr || mm == nullptr) {
        return;
    }
    std::vector<Extent> widths;
    std::vector<Extent> heights;
    ForEachMember(&data->children, [&](Object* member) {
        AreaData* area = AreaOf(member);
        if (area == nullptr || !area->showMe) {
            return;
        }
        MUI_MinMax sizes;
        DoMethod(member, MUIM_AskMinMax, &sizes);
        widths.push_back(WidthOf(sizes));
        heights.push_back(HeightOf(sizes));
    });
    if (widths.empty()) {
        // An empty group is a spacer: it takes whatever room is left.
        Add(mm->MaxWidth, MUI_MAXMAX);
        Add(mm->MaxHeight, MUI_MAXMAX);
        return;
    }
    const LONG horizSpacing = Spacing(data->horizSpacing);
    const LONG vertSpacing = Spacing(data->vertSpacing);
    Extent width;
    Extent height;
    if (data->columns > 0 || data->rows > 0) {
        // Filled row by row with a number of columns, else column by column.
        std::vector<std::size_t> rowOf;
        std::vector<std::size_t> columnOf;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            const auto columns = static_cast<std::size_t>(data->columns);
            const auto rows = static_cast<std::size_t>(data->rows);
            rowOf.push_back(columns > 0 ? i / columns : i % rows);
            columnOf.push_back(columns > 0 ? i % columns : i / rows);
        }
        width = Lines(widths, columnOf, horizSpacing);
        height = Lines(heights, rowOf, vertSpacing);
    } else if (data->horiz) {
        width = Along(widths, horizSpacing);
        height = Across(heights);
    } else {
        width = Across(widths);
        height = Along(heights, vertSpacing);
    }
    Add(mm->MinWidth, width.min);
    Add(mm->DefWidth, width.def);
    Add(mm->MaxWidth, width.max);
    Add(mm->MinHeight, height.min);
    Add(mm->DefHeight, height.def);
    Add(mm->MaxHeight, height.max);
}

} // namespace mui

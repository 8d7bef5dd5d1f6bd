// Tag lists: pairs of a tag and a pointer-sized value, ended by TAG_DONE.
#pragma once

#include <exec/types.h>

using Tag = IPTR;

struct TagItem {
    Tag ti_Tag;
    IPTR ti_Data;
};

constexpr Tag TAG_DONE = 0;
constexpr Tag TAG_END = 0;
constexpr Tag TAG_IGNORE = 1; // this item is skipped
constexpr Tag TAG_MORE = 2;   // ti_Data is the next tag list; this list ends here
constexpr Tag TAG_SKIP = 3;   // this item and the next ti_Data items are skipped
constexpr Tag TAG_USER = 0x80000000UL;

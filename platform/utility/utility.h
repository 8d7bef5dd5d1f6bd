// utility: tag list walking and case-insensitive comparison.
#pragma once

#include <utility/tagitem.h>

// Returns the next real item and advances *tagListPtr; NULL at the end.
TagItem* NextTagItem(TagItem** tagListPtr);
TagItem* FindTagItem(Tag tagValue, const TagItem* tagList);
IPTR GetTagData(Tag tagValue, IPTR defaultValue, const TagItem* tagList);

LONG Stricmp(CONST_STRPTR string1, CONST_STRPTR string2);
LONG Strnicmp(CONST_STRPTR string1, CONST_STRPTR string2, LONG length);

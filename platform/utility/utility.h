// utility: tag list walking and case-insensitive comparison.
#pragma once

#include <utility/tagitem.h>

// Returns the next real item and advances *tagListPtr; NULL at the end.
TagItem* NextTagItem(TagItem** tagListPtr);
TagItem* FindTagItem(Tag tagValue, const TagItem* tagList);
IPTR GetTagData(Tag tagValue, IPTR defaultValue, const TagItem* tagList);

// Texts are UTF-8 here, so only ASCII letters are folded.
ULONG ToLower(ULONG character);
LONG Stricmp(CONST_STRPTR string1, CONST_STRPTR string2);
LONG Strnicmp(CONST_STRPTR string1, CONST_STRPTR string2, LONG length);

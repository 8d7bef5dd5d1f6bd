// Tag list walking: TAG_IGNORE, TAG_MORE and TAG_SKIP are followed here so that no
// caller ever sees them.
#include <utility/utility.h>

// Walks tag lists: NextTagItem steps past TAG_IGNORE and TAG_SKIP items and follows TAG_MORE, so
// FindTagItem and GetTagData see only real items until TAG_DONE or a null list.
TagItem* NextTagItem(TagItem** tagListPtr)
{
    if (tagListPtr == nullptr) {
        return nullptr;
    }
    while (TagItem* item = *tagListPtr) {
        switch (item->ti_Tag) {
        case TAG_DONE:
            *tagListPtr = nullptr;
            return nullptr;
        case TAG_IGNORE:
            *tagListPtr = item + 1;
            break;
        case TAG_MORE:
            *tagListPtr = reinterpret_cast<TagItem*>(item->ti_Data);
            break;
        // Example: TAG_SKIP with ti_Data 2 at item k moves the walk on to item k+3.
        case TAG_SKIP:
            *tagListPtr = item + 1 + item->ti_Data;
            break;
        default:
            *tagListPtr = item + 1;
            return item;
        }
    }
    return nullptr;
}

TagItem* FindTagItem(Tag tagValue, const TagItem* tagList)
{
    auto* walk = const_cast<TagItem*>(tagList);
    while (TagItem* item = NextTagItem(&walk)) {
        if (item->ti_Tag == tagValue) {
            // The first match wins, even if a list reached through TAG_MORE holds the same tag
            // again.
            return item;
        }
    }
    return nullptr;
}

IPTR GetTagData(Tag tagValue, IPTR defaultValue, const TagItem* tagList)
{
    const TagItem* item = FindTagItem(tagValue, tagList);
    return item != nullptr ? item->ti_Data : defaultValue;
}

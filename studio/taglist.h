// A tag list that grows, for groups whose members are counted at run time.
#pragma once

#include <utility/tagitem.h>
#include <vector>

class TagList {
public:
    template <typename T> TagList& Add(Tag tag, T value)
    {
        m_items.push_back({tag, ToIPTR(value)});
        return *this;
    }

    // The list ended with TAG_DONE; valid while this object lives and grows no more.
    TagItem* Done()
    {
        m_items.push_back({TAG_DONE, 0});
        return m_items.data();
    }

private:
    std::vector<TagItem> m_items;
};

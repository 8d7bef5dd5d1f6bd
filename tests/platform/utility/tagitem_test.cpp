/*
 * Walks and searches tag lists built from TagItem arrays, one chained to another by TAG_MORE. Walk
 * collects whatever NextTagItem hands out, so the walk tests show which entries the iterator
 * passes over. FindTagItem and GetTagData are checked against the same chain, so all three must
 * agree on what counts as present.
 */
#include <gtest/gtest.h>
#include <utility/utility.h>
#include <vector>

namespace {

constexpr Tag tagA = TAG_USER + 1;
constexpr Tag tagB = TAG_USER + 2;
constexpr Tag tagC = TAG_USER + 3;
constexpr Tag tagD = TAG_USER + 4;

// tagA, (ignored), [tagB skipped], tagC, then on in a second list: tagD.
struct ChainedLists {
    // Declared before first so that first's TAG_MORE entry can take its address; the TAG_IGNORE
    // entry's 99 is never read as a tag.
    TagItem second[3] = {{TAG_IGNORE, 99}, {tagD, 40}, {TAG_DONE, 0}};
    // TAG_SKIP with 1 passes over the next item, so {tagB, 20} is never reached, and the
    // TAG_IGNORE entry merely carries tagB as data; tagB is therefore nowhere to be found.
    TagItem first[6] = {{tagA, 10}, {TAG_IGNORE, tagB}, {TAG_SKIP, 1},
                        {tagB, 20}, {tagC, 30},         {TAG_MORE, ToIPTR(second)}};
};

std::vector<Tag> Walk(TagItem* list)
{
    std::vector<Tag> seen;
    // NextTagItem advances `list` itself and returns null once the chain ends, which ends the
    // loop.
    while (TagItem* item = NextTagItem(&list)) {
        seen.push_back(item->ti_Tag);
    }
    return seen;
}

TEST(TagItem, WalkFollowsMoreAndLeavesOutIgnoredAndSkipped)
{
    ChainedLists lists;
    EXPECT_EQ(Walk(lists.first), (std::vector<Tag>{tagA, tagC, tagD}));
}

TEST(TagItem, WalkEndsAtNullListsAndStaysEnded)
{
    EXPECT_TRUE(Walk(nullptr).empty());
    EXPECT_EQ(NextTagItem(nullptr), nullptr);

    // A TAG_MORE with a zero pointer ends the walk instead of following it.
    TagItem moreToNothing[] = {{tagA, 1}, {TAG_MORE, 0}};
    TagItem* list = moreToNothing;
    EXPECT_EQ(NextTagItem(&list), &moreToNothing[0]);
    EXPECT_EQ(NextTagItem(&list), nullptr);
    // The walk's end is recorded by nulling the caller's pointer, so the next call sees a null
    // list and stays ended.
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(NextTagItem(&list), nullptr);
}

TEST(TagItem, FindAndGetSearchTheWholeChain)
{
    ChainedLists lists;
    struct Case {
        const char* name;
        Tag tag;
        IPTR expected; // GetTagData with the default 7
    } cases[] = {
        {"first item", tagA, 10},      {"behind TAG_SKIP", tagB, 7},
        {"before TAG_MORE", tagC, 30}, {"in the TAG_MORE list", tagD, 40},
        {"absent", TAG_USER + 99, 7},  {"TAG_IGNORE itself", TAG_IGNORE, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetTagData(c.tag, 7, lists.first), c.expected) << c.name;
        const TagItem* found = FindTagItem(c.tag, lists.first);
        // Works because no tag that is found carries the data 7, so the default marks exactly the
        // absent cases.
        EXPECT_EQ(found != nullptr, c.expected != 7) << c.name;
    }
    // The search returns the item inside the second array itself, not a copy of it.
    EXPECT_EQ(FindTagItem(tagD, lists.first), &lists.second[1]);
    // A null list finds nothing, so the given default comes back.
    EXPECT_EQ(GetTagData(tagA, 5, nullptr), 5u);
}

} // namespace

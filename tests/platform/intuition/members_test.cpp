// Member lists: a group-like class keeps its members in a MinList that it gives out,
// and NextObject, ForEachMember and FindMember walk it.
#include <gtest/gtest.h>
#include <intuition/classes.h>
#include <vector>

namespace {

// Answered by the group's OM_GET with the address of its member list.
constexpr Tag kChildList = TAG_USER | 0x7C01;

// The list is set up in OM_NEW; until then it is not a usable list.
struct GroupData {
    MinList members;
};

IPTR GroupDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        IPTR made = DoSuperMethodA(cl, obj, msg);
        if (made != 0) {
            // The list is set up only after the superclass made the object; a group whose super
            // fails returns 0 with nothing to set up.
            InitObjectList(&InstData<GroupData>(cl, reinterpret_cast<Object*>(made))->members);
        }
        return made;
    }
    case OM_DISPOSE: {
        // The cursor starts at the list head. Each member is disposed only after NextObject has
        // moved the cursor past it, so unlinking the member does not stop the walk.
        Object* cursor = reinterpret_cast<Object*>(InstData<GroupData>(cl, obj)->members.mlh_Head);
        while (Object* member = NextObject(&cursor)) {
            DisposeObject(member); // takes it out of the list the walk is on
        }
        // break, not return, so the root's OM_DISPOSE frees the group itself after its members.
        break;
    }
    case OM_ADDMEMBER: {
        MinList* list = &InstData<GroupData>(cl, obj)->members;
        // Adding forwards OM_ADDTAIL to the member with this list. The tests show that a member
        // already in a list leaves it and goes to the tail.
        return DoMethod(reinterpret_cast<opMember*>(msg)->opam_Object, OM_ADDTAIL, list);
    }
    case OM_REMMEMBER:
        // Removal goes to the member and does not check that it belongs to this group.
        return DoMethod(reinterpret_cast<opMember*>(msg)->opam_Object, OM_REMOVE);
    case OM_GET: {
        auto* get = reinterpret_cast<opGet*>(msg);
        if (get->opg_AttrID == kChildList) {
            *get->opg_Storage = ToIPTR(&InstData<GroupData>(cl, obj)->members);
            return TRUE;
        }
        break;
    }
    }
    return DoSuperMethodA(cl, obj, msg);
}

class MemberLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The group's instance data is a GroupData; members carry 8 bytes of their own.
        groupClass = MakeClass(nullptr, ROOTCLASS, nullptr, sizeof(GroupData), 0);
        memberClass = MakeClass(nullptr, ROOTCLASS, nullptr, 8, 0);
        ASSERT_NE(groupClass, nullptr);
        ASSERT_NE(memberClass, nullptr);
        groupClass->cl_Dispatcher = GroupDispatcher;
        // The lambda captures nothing, so it converts to the dispatcher pointer. OM_ADDTAIL and
        // OM_REMOVE are left to the root.
        memberClass->cl_Dispatcher = [](Class* cl, Object* obj, Msg msg) {
            return DoSuperMethodA(cl, obj, msg);
        };
    }

    // Each test must dispose every member and group, or FreeClass is refused.
    void TearDown() override
    {
        EXPECT_EQ(memberClass->cl_ObjectCount, 0U);
        EXPECT_TRUE(FreeClass(groupClass));
        EXPECT_TRUE(FreeClass(memberClass));
    }

    // Gives 0 cast to a list pointer if the group does not answer kChildList.
    static MinList* List(Object* group)
    {
        IPTR list = 0;
        GetAttr(kChildList, group, &list);
        return reinterpret_cast<MinList*>(list);
    }

    // Walks the list the same way OM_DISPOSE does. After the walk it checks that a further
    // NextObject at the end still gives null.
    static std::vector<Object*> Walk(Object* group)
    {
        Object* cursor = reinterpret_cast<Object*>(List(group)->mlh_Head);
        std::vector<Object*> seen;
        while (Object* member = NextObject(&cursor)) {
            seen.push_back(member);
        }
        EXPECT_EQ(NextObject(&cursor), nullptr) << "the end stays the end";
        return seen;
    }

    Object* NewMember() { return NewObject(memberClass, nullptr, TAG_DONE); }

    // A group of three new members.
    Object* NewGroup(std::vector<Object*>& members)
    {
        // Members are added in vector order, so a walk of the group gives back the same order.
        Object* group = NewObject(groupClass, nullptr, TAG_DONE);
        members = {NewMember(), NewMember(), NewMember()};
        for (Object* member : members) {
            DoMethod(group, OM_ADDMEMBER, member);
        }
        return group;
    }

    Class* groupClass = nullptr;
    Class* memberClass = nullptr;
};

TEST_F(MemberLists, WalkFollowsAddsAndRemovals)
{
    Object* group = NewObject(groupClass, nullptr, TAG_DONE);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(Walk(group).empty());

    Object* a = NewMember();
    Object* b = NewMember();
    Object* c = NewMember();
    for (Object* member : {a, b, c}) {
        DoMethod(group, OM_ADDMEMBER, member);
    }
    EXPECT_EQ(Walk(group), (std::vector<Object*>{a, b, c}));

    DoMethod(group, OM_REMMEMBER, b);
    EXPECT_EQ(Walk(group), (std::vector<Object*>{a, c}));
    DoMethod(group, OM_REMMEMBER, b); // not a member any more: nothing happens
    EXPECT_EQ(Walk(group), (std::vector<Object*>{a, c}));

    DoMethod(group, OM_ADDMEMBER, a); // added again: moves to the end
    EXPECT_EQ(Walk(group), (std::vector<Object*>{c, a}));

    DisposeObject(c); // disposal takes a member out of its list
    EXPECT_EQ(Walk(group), (std::vector<Object*>{a}));

    DoMethod(group, OM_ADDMEMBER, b);
    DisposeObject(group); // disposes its members during the walk
    EXPECT_EQ(memberClass->cl_ObjectCount, 0U);
}

TEST_F(MemberLists, MoveBetweenGroups)
{
    Object* first = NewObject(groupClass, nullptr, TAG_DONE);
    Object* second = NewObject(groupClass, nullptr, TAG_DONE);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Object* member = NewMember();
    DoMethod(first, OM_ADDMEMBER, member);
    // Adding to the second group takes the member out of the first.
    DoMethod(second, OM_ADDMEMBER, member);
    EXPECT_TRUE(Walk(first).empty());
    EXPECT_EQ(Walk(second), std::vector<Object*>{member});
    DisposeObject(first);
    DisposeObject(second);
}

TEST_F(MemberLists, ForEachMemberVisitsInOrderAndFindMemberStopsAtWhatItFinds)
{
    std::vector<Object*> members;
    Object* group = NewGroup(members);
    ASSERT_NE(group, nullptr);
    std::vector<Object*> seen;
    ForEachMember(List(group), [&](Object* member) { seen.push_back(member); });
    EXPECT_EQ(seen, members);

    seen.clear();
    auto isSecond = [&](Object* member) {
        seen.push_back(member);
        return member == members[1];
    };
    // The predicate records each member it is asked about, so seen shows where FindMember stopped.
    EXPECT_EQ(FindMember(List(group), isSecond), members[1]);
    EXPECT_EQ(seen, (std::vector<Object*>{members[0], members[1]})) << "no member after it";
    EXPECT_EQ(FindMember(List(group), [](Object*) { return false; }), nullptr);

    // A null list must be walked as empty by both helpers.
    MinList* none = nullptr;
    ForEachMember(none, [](Object*) { ADD_FAILURE() << "a NULL list has no members"; });
    EXPECT_EQ(FindMember(none, [](Object*) { return true; }), nullptr);
    DisposeObject(group);
}

// A walk that takes out the member it is given goes on with the next one: each member
// is visited once and the list is empty after it.
TEST_F(MemberLists, AWalkMayTakeOutTheMemberItIsGiven)
{
    // disposes tells whether the way of taking a member out also disposed it, or whether the test
    // must dispose it afterwards.
    struct TakeOut {
        const char* how;
        void (*takeOut)(Object* group, Object* member);
        bool disposes;
    };
    const TakeOut takeOuts[] = {
        {"OM_REMMEMBER",
         [](Object* group, Object* member) { DoMethod(group, OM_REMMEMBER, member); }, false},
        {"OM_REMOVE", [](Object*, Object* member) { DoMethod(member, OM_REMOVE); }, false},
        {"DisposeObject", [](Object*, Object* member) { DisposeObject(member); }, true},
    };
    for (const auto& [how, takeOut, disposes] : takeOuts) {
        std::vector<Object*> members;
        Object* group = NewGroup(members);
        ASSERT_NE(group, nullptr) << how;
        std::vector<Object*> seen;
        // Each visit takes out the very member it was given. All three members must still be
        // visited once, in order.
        ForEachMember(List(group), [&](Object* member) {
            seen.push_back(member);
            takeOut(group, member);
        });
        EXPECT_EQ(seen, members) << how;
        EXPECT_TRUE(Walk(group).empty()) << how;
        for (Object* member : members) {
            if (!disposes) {
                DisposeObject(member);
            }
        }
        DisposeObject(group);
    }
}

TEST_F(MemberLists, AddToAListNeverMadeIsRefused)
{
    Object* member = NewMember();
    // Zeroed but never passed to InitObjectList. Adding to it, or to a null list, must leave it
    // untouched.
    MinList unmade{};
    DoMethod(member, OM_ADDTAIL, &unmade);
    DoMethod(member, OM_ADDTAIL, nullptr);
    EXPECT_EQ(unmade.mlh_Head, nullptr);
    DisposeObject(member);
}

} // namespace

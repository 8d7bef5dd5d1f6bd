// A three-class chain: each level keeps its own cleared record, answers its own
// method and attribute, and passes the rest to its superclass.
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <intuition/classes.h>
#include <utility/utility.h>
#include <utility>
#include <vector>

namespace {

// Levels are numbered from the bottom: level 0 subclasses ROOTCLASS and level 2 is the true class
// of the objects MakeTop builds.
constexpr int kLevels = 3;
// Each level answers only its own method ID and returns its level plus one, so kLevelMethod[1]
// answers 2 and kLevelMethod[0] answers 1.
constexpr std::array<IPTR, kLevels> kLevelMethod = {0x7A0001, 0x7A0002, 0x7A0003};
// MakeTop gives these attributes 10, 20 and 30, so level n's record holds 10 * (n + 1).
constexpr std::array<Tag, kLevels> kLevelAttr = {TAG_USER | 0x7A01, TAG_USER | 0x7A02,
                                                 TAG_USER | 0x7A03};
constexpr Tag kRefuseAt = TAG_USER | 0x7A10; // the level whose constructor refuses
constexpr IPTR kUnknownMethod = 0x7A00FF;
constexpr IPTR kSumMethod = 0x7A0100; // level 0: {MethodID, a, b} answers a + b

// Each class is made with sizeof(Record) as its instance size, so every level of an object gets
// its own Record.
struct Record {
    std::array<UBYTE, 40> fill; // the level's own pattern, from construction on
    IPTR value;
    // Set in New before this level writes anything, so it tells whether the record arrived as all
    // zero bytes.
    bool wasClear;
};

// One traced dispatch other than OM_NEW. Tests compare whole vectors of these to check the exact
// order in which levels saw a method.
struct Call {
    int level;
    IPTR method;
    bool operator==(const Call&) const = default;
};

// Shared by every dispatch. SetUp and most loops clear it first, so it holds only the calls of the
// step being checked.
std::vector<Call> trace;
// cl_UserData of each class points into this array, so the array must outlive the classes; Level
// reads it back.
std::array<int, kLevels> levelOf = {0, 1, 2};

// Meaningful only for the three classes SetUp made, whose cl_UserData points into levelOf.
int Level(Class* cl)
{
    return *static_cast<int*>(cl->cl_UserData);
}

// Gives 0xA0, 0xA1 and 0xA2 for levels 0 to 2. Distinct bytes let FillIntact notice if one level's
// record was written by another.
UBYTE Pattern(int level)
{
    return static_cast<UBYTE>(0xA0 + level);
}

bool FillIntact(const Record* record, int level)
{
    for (UBYTE byte : record->fill) {
        if (byte != Pattern(level)) {
            return false;
        }
    }
    return true;
}

// The superclass constructor runs first, so the lower levels have made and filled their records
// before this level touches its own. A null result from below is passed straight on.
IPTR New(Class* cl, Object* obj, opSet* msg)
{
    const int level = Level(cl);
    auto* made = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (made == nullptr) {
        return 0;
    }
    auto* record = InstData<Record>(cl, made);
    // wasClear is judged against a value-initialized Record before the fill and value are written.
    const Record clear{};
    record->wasClear = std::memcmp(record, &clear, sizeof(Record)) == 0;
    record->fill.fill(Pattern(level));
    // If the tag is absent the value is 0.
    record->value = GetTagData(kLevelAttr[level], 0, msg->ops_AttrList);
    // When kRefuseAt is absent the default ~0 matches no level. The fill is already written at
    // this point, so the dispose check in Dispatcher passes for the refusing level too.
    if (GetTagData(kRefuseAt, ~IPTR{0}, msg->ops_AttrList) == static_cast<IPTR>(level)) {
        // Disposal starts at this class, not at the object's true class. For a refusal at level 1
        // the trace is {1, OM_DISPOSE}, {0, OM_DISPOSE}, and level 2, whose record was never
        // filled, never sees it.
        CoerceMethod(cl, made, OM_DISPOSE);
        return 0;
    }
    return reinterpret_cast<IPTR>(made);
}

// One dispatcher serves all three classes. It tells them apart by the level found in cl.
IPTR Dispatcher(Class* cl, Object* obj, Msg msg)
{
    const int level = Level(cl);
    // OM_NEW is not traced. The trace therefore shows only calls on objects that already exist,
    // including the dispose a refusal issues.
    if (msg->MethodID == OM_NEW) {
        return New(cl, obj, reinterpret_cast<opSet*>(msg));
    }
    trace.push_back({level, msg->MethodID});
    auto* record = InstData<Record>(cl, obj);
    switch (msg->MethodID) {
    case OM_DISPOSE:
        // The fill is checked before passing up. A record overlapped by another level's would show
        // as a failure at this level.
        EXPECT_TRUE(FillIntact(record, level)) << "level " << level << " record overwritten";
        break;
    case OM_GET: {
        auto* get = reinterpret_cast<opGet*>(msg);
        // Only this level's attribute is answered here. Every other attribute falls through to the
        // superclass, where the root answers 0.
        if (get->opg_AttrID == kLevelAttr[level]) {
            *get->opg_Storage = record->value;
            return TRUE;
        }
        break;
    }
    // Only level 0 answers this method, so from a top object it is traced at levels 2, 1 and 0
    // before the sum comes back.
    case kSumMethod:
        if (level == 0) {
            // The message is read as IPTRs: args[0] is the MethodID and args[1] and args[2] are
            // the two addends.
            auto* args = reinterpret_cast<IPTR*>(msg);
            return args[1] + args[2];
        }
        break;
    default:
        if (msg->MethodID == kLevelMethod[level]) {
            return static_cast<IPTR>(level + 1);
        }
    }
    // Anything not answered at this level goes to the superclass. The tests expect the root to
    // answer 0.
    return DoSuperMethodA(cl, obj, msg);
}

class ObjectChain : public ::testing::Test {
protected:
    // The chain is built bottom-up. Level 0 names ROOTCLASS as its superclass, and each later
    // level takes the previous Class* as its super.
    void SetUp() override
    {
        trace.clear();
        Class* super = nullptr;
        for (int level = 0; level < kLevels; ++level) {
            // No public name is given, so these classes stay private and cannot clash with other
            // tests.
            classes[level] =
                MakeClass(nullptr, level == 0 ? ROOTCLASS : nullptr, super, sizeof(Record), 0);
            ASSERT_NE(classes[level], nullptr);
            classes[level]->cl_Dispatcher = Dispatcher;
            classes[level]->cl_UserData = &levelOf[level];
            super = classes[level];
        }
    }

    // Classes are freed top first, because a class that still has a subclass is refused by
    // FreeClass.
    void TearDown() override
    {
        for (int level = kLevels - 1; level >= 0; --level) {
            EXPECT_EQ(classes[level]->cl_ObjectCount, 0U) << "level " << level;
            EXPECT_TRUE(FreeClass(classes[level])) << "level " << level;
        }
    }

    Object* MakeTop()
    {
        return NewObject(classes[2], nullptr, kLevelAttr[0], 10, kLevelAttr[1], 20, kLevelAttr[2],
                         30, TAG_DONE);
    }

    std::array<Class*, kLevels> classes{};
};

TEST_F(ObjectChain, EachLevelHasItsOwnClearedRecord)
{
    Object* obj = MakeTop();
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(OCLASS(obj), classes[2]);
    for (int level = 0; level < kLevels; ++level) {
        auto* record = InstData<Record>(classes[level], obj);
        EXPECT_TRUE(record->wasClear) << "level " << level;
        EXPECT_TRUE(FillIntact(record, level)) << "level " << level;
        // Level 0 expects 10, level 1 expects 20 and level 2 expects 30, from MakeTop's tags.
        EXPECT_EQ(record->value, IPTR(10 * (level + 1))) << "level " << level;
        if (level > 0) {
            // The lower level's record must end at or before the higher level's record begins.
            auto* below = reinterpret_cast<UBYTE*>(InstData<Record>(classes[level - 1], obj));
            EXPECT_LE(below + sizeof(Record), reinterpret_cast<UBYTE*>(record))
                << "records of levels " << level - 1 << " and " << level << " overlap";
        }
    }
    EXPECT_EQ(classes[2]->cl_ObjectCount, 1U);
    EXPECT_EQ(classes[1]->cl_ObjectCount, 0U) << "only the true class counts the object";
    DisposeObject(obj);
    // Disposal enters at the true class and passes up, so each level traces it once, from top to
    // root.
    EXPECT_EQ(trace, (std::vector<Call>{{2, OM_DISPOSE}, {1, OM_DISPOSE}, {0, OM_DISPOSE}}));
}

TEST_F(ObjectChain, MethodsPassUpUntilAnswered)
{
    struct Case {
        const char* name;
        IPTR method;
        std::vector<int> levels;
        IPTR result;
    };
    const Case cases[] = {
        {"top level's method", kLevelMethod[2], {2}, 3},
        {"middle level's method", kLevelMethod[1], {2, 1}, 2},
        {"bottom level's method", kLevelMethod[0], {2, 1, 0}, 1},
        {"nobody's method reaches the root", kUnknownMethod, {2, 1, 0}, 0},
        {"OM_SET is answered 0 by the root", OM_SET, {2, 1, 0}, 0},
        {"OM_ADDMEMBER is answered 0 by the root", OM_ADDMEMBER, {2, 1, 0}, 0},
    };
    Object* obj = MakeTop();
    ASSERT_NE(obj, nullptr);
    for (const Case& c : cases) {
        trace.clear();
        // The trailing 0 is an extra message word. It is ignored by every level.
        EXPECT_EQ(DoMethod(obj, c.method, 0), c.result) << c.name;
        std::vector<Call> expected;
        for (int level : c.levels) {
            expected.push_back({level, c.method});
        }
        EXPECT_EQ(trace, expected) << c.name;
    }
    DisposeObject(obj);
}

TEST_F(ObjectChain, EachAttributeIsAnsweredByItsLevel)
{
    Object* obj = MakeTop();
    ASSERT_NE(obj, nullptr);
    for (int level = 0; level < kLevels; ++level) {
        IPTR value = 0;
        EXPECT_EQ(GetAttr(kLevelAttr[level], obj, &value), 1U) << "level " << level;
        EXPECT_EQ(value, IPTR(10 * (level + 1))) << "level " << level;
    }
    DisposeObject(obj);
}

TEST_F(ObjectChain, UnansweredGetLeavesStorageAlone)
{
    Object* obj = MakeTop();
    ASSERT_NE(obj, nullptr);
    constexpr IPTR kSentinel = 0x5EA7BEEF;
    IPTR value = kSentinel;
    EXPECT_EQ(GetAttr(TAG_USER | 0x7AFF, obj, &value), 0U);
    EXPECT_EQ(value, kSentinel);
    EXPECT_EQ(GetAttr(kLevelAttr[1], obj, nullptr), 1U) << "no storage: still answered";
    DisposeObject(obj);
}

TEST_F(ObjectChain, ObjectOfMiddleClassHasNoTopLevel)
{
    Object* obj = NewObject(classes[1], nullptr, kLevelAttr[1], 7, TAG_DONE);
    ASSERT_NE(obj, nullptr);
    // The object's chain ends at level 1, so level 2's method passes 1 then 0, and the root
    // answers 0.
    EXPECT_EQ(DoMethod(obj, kLevelMethod[2]), 0U);
    EXPECT_EQ(trace, (std::vector<Call>{{1, kLevelMethod[2]}, {0, kLevelMethod[2]}}));
    EXPECT_EQ(InstData<Record>(classes[1], obj)->value, 7U);
    DisposeObject(obj);
}

TEST_F(ObjectChain, RefusalAtAnyLevelDisposesWhatWasMade)
{
    for (int refusing = 0; refusing < kLevels; ++refusing) {
        trace.clear();
        Object* obj = NewObject(classes[2], nullptr, kRefuseAt, refusing, TAG_DONE);
        EXPECT_EQ(obj, nullptr) << "refused at level " << refusing;
        std::vector<Call> expected;
        // Disposal is expected from the refusing level down to 0. Levels above it have not started
        // when the refusal happens.
        for (int level = refusing; level >= 0; --level) {
            expected.push_back({level, OM_DISPOSE});
        }
        EXPECT_EQ(trace, expected) << "refused at level " << refusing;
        EXPECT_EQ(classes[2]->cl_ObjectCount, 0U) << "refused at level " << refusing;
    }
}

TEST_F(ObjectChain, VariadicArgumentsArePointerSized)
{
    Object* obj = MakeTop();
    ASSERT_NE(obj, nullptr);
    // -5 travels as an IPTR. The wrapped sum read back as SIPTR is -2 only if each argument was
    // passed whole.
    EXPECT_EQ(static_cast<SIPTR>(DoMethod(obj, kSumMethod, -5, 3)), -2);
    // 2 to the power 40 does not fit in 32 bits, so a truncated argument would give a different
    // sum.
    const IPTR big = IPTR{1} << 40;
    EXPECT_EQ(DoMethod(obj, kSumMethod, big, 1), big + 1);
    DisposeObject(obj);
}

} // namespace

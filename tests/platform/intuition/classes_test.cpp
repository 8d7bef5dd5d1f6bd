// Classes by public name, FreeClass while in use, the unused hook, calls on NULL,
// and the registry under several tasks at once.
#include <functional>
#include <gtest/gtest.h>
#include <intuition/classes.h>
#include <thread>
#include <vector>

namespace {

// Passes every message up, so objects of these classes behave as plain root objects with 16 bytes
// of instance data.
IPTR PassOn(Class* cl, Object* obj, Msg msg)
{
    return DoSuperMethodA(cl, obj, msg);
}

// The dispatcher is set only when MakeClass succeeded; callers test the result for null.
Class* MakeRootSubclass(CONST_STRPTR id = nullptr)
{
    Class* cl = MakeClass(id, ROOTCLASS, nullptr, 16, 0);
    if (cl != nullptr) {
        cl->cl_Dispatcher = PassOn;
    }
    return cl;
}

TEST(PublicClasses, FoundByNameOnlyOnceAdded)
{
    ASSERT_NE(FindClass(ROOTCLASS), nullptr);
    Class* cl = MakeRootSubclass("test.public");
    ASSERT_NE(cl, nullptr);
    EXPECT_STREQ(cl->cl_ID, "test.public");
    EXPECT_EQ(FindClass("test.public"), nullptr) << "a named class is private until added";
    // Making an object by name fails as well while the class is not added.
    EXPECT_EQ(NewObject(nullptr, "test.public", TAG_DONE), nullptr);

    AddClass(cl);
    EXPECT_EQ(FindClass("test.public"), cl);
    EXPECT_EQ(FindClass("TEST.PUBLIC"), nullptr) << "names are compared exactly";

    // A second class with the same name is added; the lookup must still return the first.
    Class* sameName = MakeRootSubclass("test.public");
    ASSERT_NE(sameName, nullptr);
    AddClass(sameName);
    EXPECT_EQ(FindClass("test.public"), cl) << "the first class keeps its name";

    // The superclass is given by public name and resolves to cl, not to sameName.
    Class* sub = MakeClass(nullptr, "test.public", nullptr, 8, 0);
    ASSERT_NE(sub, nullptr) << "superclass by public name";
    EXPECT_EQ(sub->cl_Super, cl);
    sub->cl_Dispatcher = PassOn;

    Object* byName = NewObject(nullptr, "test.public", TAG_DONE);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(OCLASS(byName), cl);
    DisposeObject(byName);

    // sub is freed before cl, because a class with a subclass is refused.
    EXPECT_TRUE(FreeClass(sub));
    EXPECT_TRUE(FreeClass(sameName));
    EXPECT_TRUE(FreeClass(cl));
    EXPECT_EQ(FindClass("test.public"), nullptr) << "a freed class is no longer public";
}

TEST(PublicClasses, MakeClassRefusals)
{
    EXPECT_EQ(MakeClass("x", "no.such.class", nullptr, 0, 0), nullptr) << "unknown superclass";
    EXPECT_EQ(MakeClass("x", nullptr, nullptr, 0, 0), nullptr) << "no superclass";
    // An instance size of 0xFFFFFFFF is refused rather than made.
    EXPECT_EQ(MakeClass("x", ROOTCLASS, nullptr, 0xFFFFFFFF, 0), nullptr) << "huge record";
    EXPECT_FALSE(FreeClass(FindClass(ROOTCLASS))) << "the root class stays";
    EXPECT_FALSE(FreeClass(nullptr));
}

TEST(FreeClassRefused, WhileObjectsOrSubclassesExist)
{
    Class* cl = MakeRootSubclass();
    ASSERT_NE(cl, nullptr);
    Object* obj = NewObject(cl, nullptr, TAG_DONE);
    ASSERT_NE(obj, nullptr);
    EXPECT_FALSE(FreeClass(cl)) << "an object exists";
    DisposeObject(obj);

    // This subclass is given by pointer and has no name; making it raises cl_SubclassCount to 1.
    Class* sub = MakeClass(nullptr, nullptr, cl, 0, 0);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(cl->cl_SubclassCount, 1U);
    EXPECT_FALSE(FreeClass(cl)) << "a subclass exists";
    EXPECT_TRUE(FreeClass(sub));
    EXPECT_TRUE(FreeClass(cl));
}

TEST(NullObjectCalls, DoNothingAndAnswerZero)
{
    Class* cl = MakeRootSubclass();
    ASSERT_NE(cl, nullptr);
    Object* obj = NewObject(cl, nullptr, TAG_DONE);
    ASSERT_NE(obj, nullptr);
    // A real message, so the cases with a null class differ from the good call only in the class.
    _Msg msg{OM_SET};
    struct Case {
        const char* name;
        // Every call is wrapped to return an IPTR, so each case is expected to give 0.
        std::function<IPTR()> call;
    };
    const Case cases[] = {
        {"DoMethod", [] { return DoMethod(nullptr, OM_SET, 1, 2); }},
        {"DoMethodA without a message", [&] { return DoMethodA(obj, nullptr); }},
        {"DoSuperMethod on NULL", [&] { return DoSuperMethod(cl, nullptr, OM_SET); }},
        {"DoSuperMethod with NULL class", [&] { return DoSuperMethodA(nullptr, obj, &msg); }},
        {"CoerceMethod on NULL", [&] { return CoerceMethod(cl, nullptr, OM_SET); }},
        {"CoerceMethod with NULL class", [&] { return CoerceMethodA(nullptr, obj, &msg); }},
        {"SetAttrs", [] { return IPTR{SetAttrs(nullptr, TAG_USER, 1, TAG_DONE)}; }},
        {"GetAttr",
         [] {
             // The result is 0 only if GetAttr answers 0 and leaves storage at 77; any write adds
             // 1.
             IPTR storage = 77;
             return IPTR{GetAttr(TAG_USER, nullptr, &storage)} + (storage == 77 ? 0 : 1);
         }},
        {"NewObject with no class", [] { return ToIPTR(NewObject(nullptr, nullptr, TAG_DONE)); }},
        {"NewObject of an unknown class",
         [] { return ToIPTR(NewObject(nullptr, "no.such.class", TAG_DONE)); }},
        {"OCLASS", [] { return ToIPTR(OCLASS(nullptr)); }},
        {"INST_DATA", [&] { return ToIPTR(INST_DATA(cl, nullptr)); }},
        {"NextObject", [] { return ToIPTR(NextObject(nullptr)); }},
        {"DisposeObject",
         [] {
             // DisposeObject returns nothing, so this case checks only that the call returns, then
             // answers 0.
             DisposeObject(nullptr);
             return IPTR{0};
         }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), 0U) << c.name;
    }
    DisposeObject(obj);
    EXPECT_TRUE(FreeClass(cl));
}

// The unused hook: records each call and what intuition said about the class then.
std::vector<Class*> unusedCalls;
// Holds ClassInUse as it was inside each hook call, parallel to unusedCalls.
std::vector<bool> inUseAtCall;

void RecordUnused(Class* cl)
{
    unusedCalls.push_back(cl);
    inUseAtCall.push_back(ClassInUse(cl));
}

// The message is two IPTRs: the MethodID, then the Object* to dispose.
constexpr IPTR kDisposeOther = 0x7B0001; // {MethodID, Object*}

// Disposes another object from inside a dispatch. An empty unusedCalls right after the disposal
// shows that the hook was held back.
IPTR DisposesOther(Class* cl, Object* obj, Msg msg)
{
    if (msg->MethodID == kDisposeOther) {
        DisposeObject(reinterpret_cast<Object*>(reinterpret_cast<IPTR*>(msg)[1]));
        EXPECT_TRUE(unusedCalls.empty()) << "the hook ran inside another call";
        return 0;
    }
    return DoSuperMethodA(cl, obj, msg);
}

TEST(ClassUnusedHook, RunsOnceWhenTheLastObjectOrSubclassIsGone)
{
    unusedCalls.clear();
    inUseAtCall.clear();
    Class* watched = MakeRootSubclass();
    ASSERT_NE(watched, nullptr);
    SetClassUnusedHook(watched, RecordUnused);

    Object* first = NewObject(watched, nullptr, TAG_DONE);
    Object* second = NewObject(watched, nullptr, TAG_DONE);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(ClassInUse(watched));
    DisposeObject(first);
    EXPECT_TRUE(unusedCalls.empty()) << "an object is left";
    // Only the second disposal leaves the class without objects, so the hook runs now and once.
    DisposeObject(second);
    EXPECT_EQ(unusedCalls, std::vector<Class*>{watched});
    EXPECT_EQ(inUseAtCall, std::vector<bool>{false});

    unusedCalls.clear();
    // Making and freeing a subclass takes the class from unused to used and back, so the hook runs
    // again.
    Class* sub = MakeClass(nullptr, nullptr, watched, 0, 0);
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(FreeClass(sub));
    EXPECT_EQ(unusedCalls, std::vector<Class*>{watched}) << "last subclass freed";

    SetClassUnusedHook(watched, nullptr);
    EXPECT_TRUE(FreeClass(watched));
}

TEST(ClassUnusedHook, WaitsForTheOutermostCall)
{
    unusedCalls.clear();
    Class* watched = MakeRootSubclass();
    Class* outer = MakeRootSubclass();
    ASSERT_NE(watched, nullptr);
    ASSERT_NE(outer, nullptr);
    outer->cl_Dispatcher = DisposesOther;
    SetClassUnusedHook(watched, RecordUnused);

    Object* victim = NewObject(watched, nullptr, TAG_DONE);
    Object* disposer = NewObject(outer, nullptr, TAG_DONE);
    ASSERT_NE(victim, nullptr);
    ASSERT_NE(disposer, nullptr);
    // The victim's last object goes inside this call. The hook is expected once, after DoMethod
    // returns.
    DoMethod(disposer, kDisposeOther, victim);
    EXPECT_EQ(unusedCalls, std::vector<Class*>{watched}) << "ran when the outer call returned";

    DisposeObject(disposer);
    SetClassUnusedHook(watched, nullptr);
    EXPECT_TRUE(FreeClass(outer));
    EXPECT_TRUE(FreeClass(watched));
}

// Each thread makes objects of one shared public class and adds, finds and frees a class named for
// itself, 2000 times over.
TEST(ClassRegistry, SeveralTasksAtOnce)
{
    Class* shared = MakeRootSubclass("test.shared");
    ASSERT_NE(shared, nullptr);
    AddClass(shared);
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    // One counter per thread, so no two threads write the same element.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            const std::string name = "test.own." + std::to_string(t);
            for (int round = 0; round < kRounds; ++round) {
                Object* obj = NewObject(nullptr, "test.shared", TAG_DONE);
                Class* own = MakeRootSubclass(name.c_str());
                if (obj == nullptr || own == nullptr) {
                    ++failures[t];
                    continue;
                }
                AddClass(own);
                if (FindClass(name.c_str()) != own) {
                    ++failures[t];
                }
                DisposeObject(obj);
                // The object of the shared class was disposed before this point, and own has no
                // objects, so FreeClass must succeed every round.
                if (!FreeClass(own)) {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    }
    // Every object made from the shared class across the threads must have been disposed.
    EXPECT_EQ(shared->cl_ObjectCount, 0U);
    EXPECT_TRUE(FreeClass(shared));
}

} // namespace

// Notifications: order of registration, trigger values, targets, loops, removal, and
// objects that go away during their own notification.
#include "recorder.h"

#include <functional>

namespace {

// Each test gets a plain Notify as source and a recorder whose MUIM_Recorder_Call arguments are
// read back through testsupport::NotedBy. Both are disposed in TearDown.
class Notify : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = MUI_NewObject(MUIC_Notify, TAG_DONE);
        recorder = NewRecorder();
        ASSERT_NE(source, nullptr);
        ASSERT_NE(recorder, nullptr);
    }
    void TearDown() override
    {
        MUI_DisposeObject(source);
        MUI_DisposeObject(recorder);
    }
    Object* source = nullptr;
    Object* recorder = nullptr;
};

TEST_F(Notify, FiresInRegistrationOrderWithTheTriggerValue)
{
    // Four notifies are set up. Call 1 passes every value, and call 2 fires only on 5. Call 3
    // passes MUIV_NotTriggerValue on every value. Call 4 watches MUIA_ExportID, which these cases
    // never set.
    DoMethod(source, MUIM_Notify, MUIA_UserData, MUIV_EveryTime, recorder, 3, MUIM_Recorder_Call, 1,
             MUIV_TriggerValue);
    DoMethod(source, MUIM_Notify, MUIA_UserData, 5, recorder, 3, MUIM_Recorder_Call, 2,
             MUIV_TriggerValue);
    DoMethod(source, MUIM_Notify, MUIA_UserData, MUIV_EveryTime, recorder, 3, MUIM_Recorder_Call, 3,
             MUIV_NotTriggerValue);
    DoMethod(source, MUIM_Notify, MUIA_ExportID, MUIV_EveryTime, recorder, 3, MUIM_Recorder_Call, 4,
             MUIV_TriggerValue);

    struct Case {
        const char* name;
        IPTR value;
        // Each pair is the first two arguments of one recorder call, in the order the calls came.
        std::vector<std::pair<IPTR, IPTR>> expected;
    };
    // Trace for 5: call 1 gets 5, call 2 gets 5, and call 3 gets the logical not of 5, which is 0.
    // For 0, call 3 gets 1. Setting 0 twice fires both times, so a plain Notify does not drop an
    // equal set.
    const Case cases[] = {
        {"the value of the second trigger", 5, {{1, 5}, {2, 5}, {3, 0}}},
        {"another value", 7, {{1, 7}, {3, 0}}},
        {"zero", 0, {{1, 0}, {3, 1}}},
        {"the same value again fires again", 0, {{1, 0}, {3, 1}}},
    };
    for (const Case& c : cases) {
        // Cleared before each case so that got holds only the calls caused by this one set.
        testsupport::NotedBy(recorder).clear();
        SetAttrs(source, MUIA_UserData, c.value, TAG_DONE);
        std::vector<std::pair<IPTR, IPTR>> got;
        for (const testsupport::Noted& call : testsupport::NotedBy(recorder)) {
            got.emplace_back(call.args[0], call.args[1]);
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(Notify, MUIMSetAndSelfTarget)
{
    Object* target = MUI_NewObject(MUIC_Notify, TAG_DONE);
    // The trigger value 9 is copied to target's ExportID. On the same set, MUIV_Notify_Self sets
    // source's own ExportID to the fixed 42.
    DoMethod(source, MUIM_Notify, MUIA_UserData, MUIV_EveryTime, target, 3, MUIM_Set, MUIA_ExportID,
             MUIV_TriggerValue);
    DoMethod(source, MUIM_Notify, MUIA_UserData, 9, MUIV_Notify_Self, 3, MUIM_Set, MUIA_ExportID,
             42);
    SetAttrs(source, MUIA_UserData, 9, TAG_DONE);
    IPTR value = 0;
    GetAttr(MUIA_ExportID, target, &value);
    EXPECT_EQ(value, 9U);
    GetAttr(MUIA_ExportID, source, &value);
    EXPECT_EQ(value, 42U);
    MUI_DisposeObject(target);
}

TEST_F(Notify, ALoopStopsAtTheNotificationThatIsRunning)
{
    Object* other = MUI_NewObject(MUIC_Notify, TAG_DONE);
    DoMethod(source, MUIM_Notify, MUIA_UserData, MUIV_EveryTime, other, 3, MUIM_Set, MUIA_UserData,
             MUIV_TriggerValue);
    DoMethod(other, MUIM_Notify, MUIA_UserData, MUIV_EveryTime, source, 3, MUIM_Set, MUIA_UserData,
             MUIV_TriggerValue);
    // The recorder's notify is the third one on source, after the notify that starts the loop.
    DoMethod(source, MUIM_Notify, MUIA_UserData, MUIV_EveryTime, recorder, 2, MUIM_Recorder_Call,
             MUIV_TriggerValue);
    // The set travels from source to other and back to source. That inner set skips the notify
    // that is still running, so other is not set again, but the recorder's notify runs for it.
    SetAttrs(source, MUIA_UserData, 3, TAG_DONE);
    IPTR value = 0;
    GetAttr(MUIA_UserData, other, &value);
    EXPECT_EQ(value, 3U);
    // The set that came back round fired the recorder (registered later) once more.
    EXPECT_EQ(testsupport::NotedBy(recorder).size(), 2U);
    MUI_DisposeObject(other);
}

TEST_F(Notify, KillNotifyAndNoNotifySet)
{
    DoMethod(source, MUIM_Notify, MUIA_UserData, MUIV_EveryTime, recorder, 2, MUIM_Recorder_Call,
             MUIV_TriggerValue);
    // MUIM_NoNotifySet sets UserData to 4 without firing any notify.
    DoMethod(source, MUIM_NoNotifySet, MUIA_UserData, 4);
    EXPECT_TRUE(testsupport::NotedBy(recorder).empty()) << "MUIM_NoNotifySet";
    // Removes the notify on UserData, so the later set to 5 reaches nobody.
    DoMethod(source, MUIM_KillNotify, MUIA_UserData);
    SetAttrs(source, MUIA_UserData, 5, TAG_DONE);
    EXPECT_TRUE(testsupport::NotedBy(recorder).empty()) << "after MUIM_KillNotify";
}

// A notification whose action disposes the object that fires it.
IPTR DisposeHook(Hook*, APTR object, APTR)
{
    // MUIM_CallHook passes its target as the object, which here is the victim itself.
    MUI_DisposeObject(static_cast<Object*>(object));
    return 0;
}

TEST_F(Notify, AnObjectDisposedByItsOwnNotification)
{
    Object* victim = MUI_NewObject(MUIC_Notify, TAG_DONE);
    Hook hook;
    hook.h_Entry = DisposeHook;
    DoMethod(victim, MUIM_Notify, MUIA_UserData, MUIV_EveryTime, MUIV_Notify_Self, 2, MUIM_CallHook,
             &hook);
    // Registered after the disposing hook. It runs only if notifying goes on after the victim is
    // gone, and the test expects it not to.
    DoMethod(victim, MUIM_Notify, MUIA_UserData, MUIV_EveryTime, recorder, 1, MUIM_Recorder_Call);
    // The victim is not disposed afterwards because the hook has already done it.
    SetAttrs(victim, MUIA_UserData, 1, TAG_DONE);
    EXPECT_TRUE(testsupport::NotedBy(recorder).empty()) << "nothing fires after the object is gone";
}

TEST_F(Notify, FindUDataAndMethodsOnNull)
{
    Object* strip =
        MUI_NewObject(MUIC_Menustrip, MUIA_Family_Child,
                      MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, "Project", MUIA_Family_Child,
                                    MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, "About",
                                                  MUIA_UserData, 7, TAG_DONE),
                                    TAG_DONE),
                      TAG_DONE);
    ASSERT_NE(strip, nullptr);
    // Searches the strip's tree for an object whose MUIA_UserData is 7, here the item nested
    // inside the menu. With 8 there is no match and the result is 0.
    auto* item = reinterpret_cast<Object*>(DoMethod(strip, MUIM_FindUData, 7));
    ASSERT_NE(item, nullptr);
    char title[16] = {};
    EXPECT_TRUE(MuiTestGetText(item, title, sizeof(title)));
    EXPECT_STREQ(title, "About");
    EXPECT_EQ(DoMethod(strip, MUIM_FindUData, 8), 0U);
    // A method sent to a null object is expected to return 0.
    EXPECT_EQ(DoMethod(nullptr, MUIM_Set, MUIA_UserData, 1), 0U);
    MUI_DisposeObject(strip);
}

// Counts disposals of its objects, to see that a refused container disposes them.
int g_disposed = 0;

// Counts each OM_DISPOSE and passes every method on to Rectangle, so the objects otherwise act as
// plain rectangles.
IPTR CountingDispatcher(Class* cl, Object* obj, Msg msg)
{
    if (msg->MethodID == OM_DISPOSE) {
        ++g_disposed;
    }
    return DoSuperMethodA(cl, obj, msg);
}

TEST(MissingMember, AContainerGivenANullMemberFailsAndDisposesTheOthers)
{
    MUI_CustomClass* counting =
        MUI_CreateCustomClass(nullptr, MUIC_Rectangle, nullptr, 0, CountingDispatcher);
    ASSERT_NE(counting, nullptr);
    // Each call adds one counted object to the case being built.
    auto made = [&] { return NewObject(counting->mcc_Class, nullptr, TAG_DONE); };
    struct Case {
        const char* name;
        std::function<Object*()> build;
        int members;
    };
    // members is how many counted objects each case made, all of which must be disposed when
    // creation fails. Trace: the group makes one before the null and one after it, giving 2. The
    // window without a root makes none. The inner group has one, and the application's first
    // window holds one.
    const Case cases[] = {
        {"group",
         [&] {
             return MUI_NewObject(MUIC_Group, Child, made(), Child, nullptr, Child, made(),
                                  TAG_DONE);
         },
         2},
        {"window without root",
         [&] { return MUI_NewObject(MUIC_Window, MUIA_Window_RootObject, nullptr, TAG_DONE); }, 0},
        {"window around a failed group",
         [&] {
             return MUI_NewObject(
                 MUIC_Window, MUIA_Window_RootObject,
                 MUI_NewObject(MUIC_Group, Child, made(), Child, nullptr, TAG_DONE), TAG_DONE);
         },
         1},
        {"application with a missing window",
         [&] {
             return MUI_NewObject(MUIC_Application, MUIA_Application_Window,
                                  MUI_NewObject(MUIC_Window, MUIA_Window_RootObject,
                                                MUI_NewObject(MUIC_Group, Child, made(), TAG_DONE),
                                                TAG_DONE),
                                  MUIA_Application_Window, nullptr, TAG_DONE);
         },
         1},
    };
    for (const Case& c : cases) {
        // Reset per case so each count covers only that case's build.
        g_disposed = 0;
        EXPECT_EQ(c.build(), nullptr) << c.name;
        EXPECT_EQ(g_disposed, c.members) << c.name;
    }
    EXPECT_TRUE(MUI_DeleteCustomClass(counting));
}

} // namespace

namespace {

TEST(BadInput, IsRefusedWithoutHarm)
{
    Object* obj = MUI_NewObject(MUIC_Notify, TAG_DONE);
    ASSERT_NE(obj, nullptr);
    Object* recorder = NewRecorder();
    // Actions of length 0 and of length 100000 are both expected to be refused with 0. The set
    // that follows must reach the recorder zero times.
    EXPECT_EQ(DoMethod(obj, MUIM_Notify, MUIA_UserData, MUIV_EveryTime, recorder, 0), 0U)
        << "an action without a method";
    EXPECT_EQ(DoMethod(obj, MUIM_Notify, MUIA_UserData, MUIV_EveryTime, recorder, 100000), 0U)
        << "an action longer than any method";
    SetAttrs(obj, MUIA_UserData, 1, TAG_DONE);
    EXPECT_TRUE(testsupport::NotedBy(recorder).empty());
    EXPECT_EQ(DoMethod(obj, MUIM_CallHook, nullptr, 1), 0U) << "no hook";
    // A null class name and an unknown class name both give nullptr.
    EXPECT_EQ(MUI_NewObject(nullptr, TAG_DONE), nullptr);
    EXPECT_EQ(MUI_NewObject("Nothing.mui", TAG_DONE), nullptr);
    EXPECT_EQ(MUI_MakeObject(MUIO_MenustripNM, nullptr, 0), nullptr);
    EXPECT_EQ(MUI_MakeObjectA(MUIO_MenustripNM, nullptr), nullptr);
    EXPECT_EQ(MUI_MakeObject(0x7FFF, 1), nullptr) << "unknown type";
    MUI_DisposeObject(nullptr);
    MUI_Redraw(nullptr, MADF_DRAWOBJECT);
    EXPECT_EQ(_app(nullptr), nullptr);
    EXPECT_EQ(_mwidth(nullptr), 0);
    // obj is a Notify and not an area, so _rp is expected to give nullptr.
    EXPECT_EQ(_rp(obj), nullptr) << "not an area";
    MUI_DisposeObject(recorder);
    MUI_DisposeObject(obj);
}

TEST(BadInput, MenuTablesOutOfOrder)
{
    // Entries that come before the title or item they would belong to carry UserData 5, 6 and 7
    // and must be left out. "Open" and its sub "Recent" under "Project", with 8 and 9, must be
    // kept.
    const NewMenu table[] = {
        {NM_ITEM, "Before any title", nullptr, 0, 0, reinterpret_cast<APTR>(5)},
        {NM_SUB, "Sub before any item", nullptr, 0, 0, reinterpret_cast<APTR>(6)},
        {NM_TITLE, "Project", nullptr, 0, 0, nullptr},
        {NM_SUB, "Sub before an item", nullptr, 0, 0, reinterpret_cast<APTR>(7)},
        {NM_ITEM, "Open", "O", 0, 0, reinterpret_cast<APTR>(8)},
        {NM_SUB, "Recent", nullptr, 0, 0, reinterpret_cast<APTR>(9)},
        {NM_END, nullptr, nullptr, 0, 0, nullptr},
    };
    Object* strip = MUI_MakeObject(MUIO_MenustripNM, table, 0);
    ASSERT_NE(strip, nullptr);
    for (IPTR leftOut : {5, 6, 7}) {
        EXPECT_EQ(DoMethod(strip, MUIM_FindUData, leftOut), 0U) << leftOut;
    }
    for (IPTR kept : {8, 9}) {
        EXPECT_NE(DoMethod(strip, MUIM_FindUData, kept), 0U) << kept;
    }
    MUI_DisposeObject(strip);
}

} // namespace

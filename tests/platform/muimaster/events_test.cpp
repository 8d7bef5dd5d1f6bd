// Input of a window: event handlers by priority with window coordinates, raw
// keys, release-verify and toggle buttons, menus, the close gadget and dropped
// files.
#include "recorder.h"

#include <QApplication>
#include <QMenu>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dos/dos.h>
#include <string>
#include <support/temp_folder.h>
#include <support/wait_for.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// Private creation attributes, read only by the probe's OM_NEW: its id in the recorded events, its
// handler priority, and whether it eats events.
constexpr Tag MUIA_Probe_Id = 0x7F100001;
constexpr Tag MUIA_Probe_Priority = 0x7F100002;
constexpr Tag MUIA_Probe_Eat = 0x7F100003;

// One record for each input message a probe handles; mouseObject is the window's
// MUIA_Window_MouseObject at that moment.
struct Event {
    IPTR probe;
    ULONG cls;
    UWORD code;
    UWORD qualifier;
    LONG x;
    LONG y;
    Object* mouseObject;
};
// Events of all probes in arrival order; Open clears it, and EventsOf picks out one probe's share.
std::vector<Event> g_events;
// Set by a test: what a probe takes out of its group and disposes at a press.
Object* g_disposedAtPress = nullptr;

// node is the window event handler this probe adds in MUIM_Setup and removes in MUIM_Cleanup; its
// priority is set once, at OM_NEW.
struct ProbeData {
    IPTR id;
    bool eat;
    MUI_EventHandlerNode node;
};

// An area of 100 x 60 that notes every event of its window.
IPTR ProbeDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        auto* made = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
        if (made != nullptr) {
            // Creation tags are read only after the superclass made the object; an absent tag
            // gives id 0, priority 0 and no eating.
            TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
            auto* data = InstData<ProbeData>(cl, made);
            data->id = GetTagData(MUIA_Probe_Id, 0, tags);
            data->eat = GetTagData(MUIA_Probe_Eat, FALSE, tags) != FALSE;
            // ehn_Priority is a byte; the priorities used here are 0 and 5.
            data->node.ehn_Priority = static_cast<BYTE>(GetTagData(MUIA_Probe_Priority, 0, tags));
        }
        return reinterpret_cast<IPTR>(made);
    }
    case MUIM_AskMinMax: {
        DoSuperMethodA(cl, obj, msg);
        AddFixedSize(msg, 100, 60);
        return 0;
    }
    case MUIM_Setup: {
        // If the superclass setup fails, no handler is added.
        if (DoSuperMethodA(cl, obj, msg) == 0) {
            return FALSE;
        }
        auto* data = InstData<ProbeData>(cl, obj);
        data->node.ehn_Object = obj;
        data->node.ehn_Class = cl;
        data->node.ehn_Events = IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE | IDCMP_RAWKEY;
        // Added only once the object is set up and _win is known; the node lives in the instance
        // data, so it lasts as long as the object.
        DoMethod(_win(obj), MUIM_Window_AddEventHandler, &data->node);
        return TRUE;
    }
    case MUIM_Cleanup:
        // Removed before the superclass cleanup, while the window is still reachable through _win.
        DoMethod(_win(obj), MUIM_Window_RemEventHandler, &InstData<ProbeData>(cl, obj)->node);
        return DoSuperMethodA(cl, obj, msg);
    case MUIM_HandleEvent: {
        auto* event = reinterpret_cast<MUIP_HandleEvent*>(msg);
        auto* data = InstData<ProbeData>(cl, obj);
        // Calls without an input message are not recorded, but they still return according to eat.
        if (event->imsg != nullptr) {
            IPTR mouseObject = 0;
            GetAttr(MUIA_Window_MouseObject, _win(obj), &mouseObject);
            g_events.push_back({data->id, event->imsg->Class, event->imsg->Code,
                                event->imsg->Qualifier, event->imsg->MouseX, event->imsg->MouseY,
                                reinterpret_cast<Object*>(mouseObject)});
            // At the first press after a test sets g_disposedAtPress, that object is taken out of
            // its parent group inside an InitChange/ExitChange pair and disposed; std::exchange
            // clears the global first, so this happens once.
            if (event->imsg->Code == SELECTDOWN && g_disposedAtPress != nullptr) {
                Object* doomed = std::exchange(g_disposedAtPress, nullptr);
                Object* group = _parent(doomed);
                DoMethod(group, MUIM_Group_InitChange);
                DoMethod(group, OM_REMMEMBER, doomed);
                DoMethod(group, MUIM_Group_ExitChange);
                MUI_DisposeObject(doomed);
            }
        }
        // MUI_EventHandlerRC_Eat keeps the event from handlers of lower priority.
        return data->eat ? MUI_EventHandlerRC_Eat : 0;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

MUI_CustomClass* ProbeClass()
{
    // Created on first use and shared by every probe of every test.
    static MUI_CustomClass* mcc =
        MUI_CreateCustomClass(nullptr, MUIC_Area, nullptr, sizeof(ProbeData), ProbeDispatcher);
    return mcc;
}

Object* NewProbe(IPTR id, LONG priority, bool eat = false)
{
    return NewObject(ProbeClass()->mcc_Class, nullptr, MUIA_Probe_Id, id, MUIA_Probe_Priority,
                     priority, MUIA_Probe_Eat, eat, TAG_DONE);
}

Object* NewButton(LONG inputMode)
{
    // A framed 50 x 30 rectangle; the two buttons differ only in input mode.
    return MUI_NewObject(MUIC_Rectangle, MUIA_Frame, MUIV_Frame_Button, MUIA_InputMode, inputMode,
                         MUIA_FixWidth, 50, MUIA_FixHeight, 30, TAG_DONE);
}

class WindowInput : public ::testing::Test {
protected:
    // tag and value give one extra window attribute; the default, TAG_IGNORE, adds nothing. Probe
    // 1 (low) has priority 0 and probe 2 (high) priority 5.
    void Open(IPTR tag = TAG_IGNORE, IPTR value = 0)
    {
        g_events.clear();
        low = NewProbe(1, 0);
        high = NewProbe(2, 5);
        button = NewButton(MUIV_InputMode_RelVerify);
        toggle = NewButton(MUIV_InputMode_Toggle);
        test = OpenTestApp(MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, Child, low, Child,
                                         high, Child, button, Child, toggle, TAG_DONE),
                           tag, value);
        ASSERT_NE(test.app, nullptr);
        // Made after the application, and disposed after it in TearDown.
        recorder = NewRecorder();
        MuiTestProcess(test.app);
        // Events from opening and the first layout pass are dropped, so each test sees only the
        // input it sends.
        g_events.clear();
    }
    void TearDown() override
    {
        MUI_DisposeObject(test.app);
        MUI_DisposeObject(recorder);
    }
    // Keeps the arrival order of the chosen probe's events.
    std::vector<Event> EventsOf(IPTR probe) const
    {
        std::vector<Event> events;
        for (const Event& e : g_events) {
            if (e.probe == probe) {
                events.push_back(e);
            }
        }
        return events;
    }
    Object* low = nullptr;
    Object* high = nullptr;
    Object* button = nullptr;
    Object* toggle = nullptr;
    Object* recorder = nullptr;
    TestApp test;
};

TEST_F(WindowInput, HandlersGetEveryEventByPriorityInWindowCoordinates)
{
    Open();
    ASSERT_GT(_mwidth(low), 0);
    const LONG x = _mleft(low) + 10;
    const LONG y = _mtop(low) + 5;
    // Outside the object pressed: over the other probe.
    const LONG outsideX = _mleft(high) + 20;
    ASSERT_GT(outsideX, _mright(low));
    MuiTestMouseButton(test.window, x, y, SELECTDOWN);
    MuiTestMouseMove(test.window, outsideX, y + 2);
    MuiTestMouseButton(test.window, outsideX, y + 3, SELECTUP);
    MuiTestProcess(test.app);

    // Each probe gets the press, the move and the release wherever the pointer is: 2 probes x 3
    // events = 6.
    ASSERT_EQ(g_events.size(), 6U);
    // For each event, priority 5 runs before priority 0, so the ids alternate 2, 1.
    const IPTR order[] = {2, 1, 2, 1, 2, 1};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(g_events[i].probe, order[i]) << "event " << i;
        // Every mouse event carries IEQUALIFIER_RELATIVEMOUSE.
        EXPECT_NE(g_events[i].qualifier & IEQUALIFIER_RELATIVEMOUSE, 0) << "event " << i;
    }
    struct Expect {
        const char* name;
        ULONG cls;
        UWORD code;
        LONG x;
        LONG y;
        Object* mouseObject;
    };
    // The coordinates are exactly those sent, in window coordinates; the mouse object follows the
    // pointer, from low at the press to high after the move.
    const Expect expected[] = {
        {"press", IDCMP_MOUSEBUTTONS, SELECTDOWN, x, y, low},
        {"move while held", IDCMP_MOUSEMOVE, IECODE_NOBUTTON, outsideX, y + 2, high},
        {"release outside the object", IDCMP_MOUSEBUTTONS, SELECTUP, outsideX, y + 3, high},
    };
    const std::vector<Event> seen = EventsOf(1);
    ASSERT_EQ(seen.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].cls, expected[i].cls) << expected[i].name;
        EXPECT_EQ(seen[i].code, expected[i].code) << expected[i].name;
        EXPECT_EQ(seen[i].x, expected[i].x) << expected[i].name;
        EXPECT_EQ(seen[i].y, expected[i].y) << expected[i].name;
        EXPECT_EQ(seen[i].mouseObject, expected[i].mouseObject) << expected[i].name;
    }
}

// What lights up under the pointer goes dark when the pointer leaves the
// window.
TEST_F(WindowInput, LeavingTheWindowIsAMoveOutsideEveryObject)
{
    Open();
    MuiTestMouseMove(test.window, _mleft(low) + 3, _mtop(low) + 3);
    ASSERT_TRUE(MuiTestMouseLeave(test.window));
    MuiTestProcess(test.app);
    const std::vector<Event> seen = EventsOf(1);
    // The first event is the move into low; the second is the one made by leaving the window.
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[1].cls, IDCMP_MOUSEMOVE);
    EXPECT_EQ(seen[1].code, IECODE_NOBUTTON);
    EXPECT_NE(seen[1].qualifier & IEQUALIFIER_RELATIVEMOUSE, 0);
    // Leaving is reported as a position outside low, with no object under the pointer.
    const bool insideLow = seen[1].x >= _mleft(low) && seen[1].x <= _mright(low) &&
                           seen[1].y >= _mtop(low) && seen[1].y <= _mbottom(low);
    EXPECT_FALSE(insideLow) << seen[1].x << "," << seen[1].y;
    EXPECT_EQ(seen[1].mouseObject, nullptr) << "nothing of the window is under the pointer";
}

TEST_F(WindowInput, AnEatenEventGoesNoFurther)
{
    Open();
    // Set directly in the instance data, because the probe reads eat at each event.
    InstData<ProbeData>(ProbeClass()->mcc_Class, high)->eat = true;
    // The click lands on low, yet only high, which eats, sees its press and release; low sees
    // nothing.
    MuiTestClick(low);
    MuiTestProcess(test.app);
    EXPECT_EQ(EventsOf(2).size(), 2U);
    EXPECT_TRUE(EventsOf(1).empty());
}

TEST_F(WindowInput, AButtonDisposedByAHandlerAtItsPressIsNotTouchedAfter)
{
    Open();
    const LONG x = _mleft(button) + _mwidth(button) / 2;
    const LONG y = _mtop(button) + _mheight(button) / 2;
    // The fixture forgets the button so nothing later uses the disposed object; a probe's handler
    // disposes it while the press is being delivered.
    g_disposedAtPress = button;
    button = nullptr;
    MuiTestMouseButton(test.window, x, y, SELECTDOWN);
    MuiTestProcess(test.app);
    // The handler clears this, which shows the press reached it.
    EXPECT_EQ(g_disposedAtPress, nullptr) << "the handler disposed the button";
    MuiTestMouseButton(test.window, x, y, SELECTUP);
    MuiTestProcess(test.app);
    // The release at the same spot still reaches both probes, so low holds the press and the
    // release.
    EXPECT_EQ(EventsOf(1).size(), 2U) << "press and release still reach the handlers";
}

TEST_F(WindowInput, AnObjectDisposedWhileShownGetsNoMoreEvents)
{
    Open();
    // The pointer first rests on low, which makes low the window's mouse object.
    MuiTestMouseMove(test.window, _mleft(low) + 1, _mtop(low) + 1);
    MuiTestProcess(test.app);
    MUI_DisposeObject(low);
    g_events.clear();
    // Starts at 1 so that a GetAttr which writes nothing fails the check.
    IPTR mouseObject = 1;
    GetAttr(MUIA_Window_MouseObject, test.window, &mouseObject);
    EXPECT_EQ(mouseObject, 0U) << "the object under the mouse is gone";
    MuiTestClick(high);
    MuiTestProcess(test.app);
    // high still gets its click; the disposed low gets nothing.
    EXPECT_EQ(EventsOf(2).size(), 2U);
    EXPECT_TRUE(EventsOf(1).empty());
}

TEST_F(WindowInput, RawKeysWithQualifiers)
{
    Open();
    struct Case {
        const char* name;
        UWORD code;
        UWORD qualifier;
        UWORD expectedQualifier;
    };
    // Even a key sent with no qualifier arrives with one, 0x8000, so every expected value includes
    // that bit.
    const Case cases[] = {
        {"F1 down", 0x50, 0, 0x8000},
        {"F1 up", 0xD0, 0, 0x8000},
        {"F10 down", 0x59, 0, 0x8000},
        {"F3 with shift", 0x52, IEQUALIFIER_LSHIFT, 0x8001},
        {"F2 repeated", 0x51, IEQUALIFIER_REPEAT, 0x8200},
        {"F4 with control", 0x53, IEQUALIFIER_CONTROL, 0x8008},
    };
    for (const Case& c : cases) {
        g_events.clear();
        ASSERT_TRUE(MuiTestRawKey(test.window, c.code, c.qualifier)) << c.name;
        MuiTestProcess(test.app);
        const std::vector<Event> seen = EventsOf(1);
        // Each key reaches low once, as IDCMP_RAWKEY with its code unchanged; the up code is
        // recorded as sent.
        ASSERT_EQ(seen.size(), 1U) << c.name;
        EXPECT_EQ(seen[0].cls, IDCMP_RAWKEY) << c.name;
        EXPECT_EQ(seen[0].code, c.code) << c.name;
        EXPECT_EQ(seen[0].qualifier, c.expectedQualifier) << c.name;
    }
}

TEST_F(WindowInput, ReleaseVerifyCountsOnlyAClickCompletedOverTheButton)
{
    Open();
    // The recorder notes every change of MUIA_Pressed, with the new value.
    DoMethod(button, MUIM_Notify, MUIA_Pressed, MUIV_EveryTime, recorder, 2, MUIM_Recorder_Call,
             MUIV_TriggerValue);
    struct Case {
        const char* name;
        Object* pressOn;
        Object* releaseOn;
        std::vector<IPTR> pressed;
    };
    // A press over the button notifies TRUE, and only a release over it adds FALSE. A release
    // elsewhere notes no FALSE, and a press elsewhere notes nothing. The last case checks that a
    // cancelled click leaves no state behind.
    const Case cases[] = {
        {"click over the button", button, button, {TRUE, FALSE}},
        {"released elsewhere", button, low, {TRUE}},
        {"pressed elsewhere, released over it", low, button, {}},
        {"a click after a cancelled one", button, button, {TRUE, FALSE}},
    };
    for (const Case& c : cases) {
        testsupport::NotedBy(recorder).clear();
        MuiTestPress(c.pressOn);
        MuiTestRelease(c.releaseOn);
        MuiTestProcess(test.app);
        std::vector<IPTR> got;
        for (const testsupport::Noted& call : testsupport::NotedBy(recorder)) {
            got.push_back(call.args[0]);
        }
        EXPECT_EQ(got, c.pressed) << c.name;
        // Starts at TRUE so that a GetAttr which writes nothing fails; MUIA_Pressed must end FALSE
        // after every case, even when no FALSE was notified.
        IPTR pressed = TRUE;
        GetAttr(MUIA_Pressed, button, &pressed);
        EXPECT_EQ(pressed, IPTR{FALSE}) << c.name;
    }
}

TEST_F(WindowInput, ToggleFlipsSelected)
{
    Open();
    DoMethod(toggle, MUIM_Notify, MUIA_Selected, MUIV_EveryTime, recorder, 2, MUIM_Recorder_Call,
             MUIV_TriggerValue);
    // Two clicks flip MUIA_Selected on and then off, one notification each.
    MuiTestClick(toggle);
    MuiTestClick(toggle);
    MuiTestProcess(test.app);
    ASSERT_EQ(testsupport::NotedBy(recorder).size(), 2U);
    EXPECT_EQ(testsupport::NotedBy(recorder)[0].args[0], IPTR{TRUE});
    EXPECT_EQ(testsupport::NotedBy(recorder)[1].args[0], IPTR{FALSE});
}

TEST_F(WindowInput, TheCloseGadgetOnlySetsCloseRequest)
{
    Open();
    // Notifies only when MUIA_Window_CloseRequest becomes TRUE.
    DoMethod(test.window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, recorder, 1,
             MUIM_Recorder_Call);
    ASSERT_TRUE(MuiTestCloseGadget(test.window));
    MuiTestProcess(test.app);
    EXPECT_EQ(testsupport::NotedBy(recorder).size(), 1U);
    IPTR open = FALSE;
    GetAttr(MUIA_Window_Open, test.window, &open);
    // The window stays open; closing it is left to whoever listens.
    EXPECT_EQ(open, IPTR{TRUE});
    ASSERT_TRUE(MuiTestCloseGadget(test.window));
    MuiTestProcess(test.app);
    EXPECT_EQ(testsupport::NotedBy(recorder).size(), 2U) << "every click asks again";
}

// The About and Settings items carry user data 1 and 3. Quit carries -1, and the test expects
// NewInput to return that as MUIV_Application_ReturnID_Quit. The titles and the bar carry none.
const NewMenu kMenu[] = {
    {NM_TITLE, "Project", nullptr, 0, 0, nullptr},
    {NM_ITEM, "About...", nullptr, 0, 0, reinterpret_cast<APTR>(1)},
    {NM_ITEM, NM_BARLABEL, nullptr, 0, 0, nullptr},
    {NM_ITEM, "Quit...", nullptr, 0, 0, reinterpret_cast<APTR>(-1)},
    {NM_TITLE, "Settings", nullptr, 0, 0, nullptr},
    {NM_ITEM, "MUI...", nullptr, 0, 0, reinterpret_cast<APTR>(3)},
    {NM_END, nullptr, nullptr, 0, 0, nullptr},
};

TEST_F(WindowInput, AMenuItemTriggersAndItsUserDataComesBackFromNewInput)
{
    Object* strip = MUI_MakeObject(MUIO_MenustripNM, kMenu, MUIO_MenustripNM_CommandKeyCheck);
    ASSERT_NE(strip, nullptr);
    Open(MUIA_Window_Menustrip, reinterpret_cast<IPTR>(strip));
    // Found by its user data, 1.
    auto* about = reinterpret_cast<Object*>(DoMethod(strip, MUIM_FindUData, 1));
    ASSERT_NE(about, nullptr);
    DoMethod(about, MUIM_Notify, MUIA_Menuitem_Trigger, MUIV_EveryTime, recorder, 1,
             MUIM_Recorder_Call);
    ASSERT_TRUE(MuiTestChooseMenu(test.window, 1));
    // MuiTestProcess returns the ID of the chosen item, its user data 1.
    EXPECT_EQ(MuiTestProcess(test.app), 1U);
    EXPECT_EQ(testsupport::NotedBy(recorder).size(), 1U);
    // No item has user data 4, so choosing it fails.
    EXPECT_FALSE(MuiTestChooseMenu(test.window, 4)) << "no such item";

    ASSERT_TRUE(MuiTestChooseMenu(test.window, static_cast<IPTR>(-1)));
    bool quit = false;
    ULONG sigs = 0;
    // NewInput is driven by hand until it returns the quit ID, for at most 100 rounds; between
    // rounds the task waits for the signals NewInput asked for, or for Ctrl-C.
    for (int round = 0; round < 100 && !quit; ++round) {
        if (DoMethod(test.app, MUIM_Application_NewInput, &sigs) ==
            static_cast<IPTR>(MUIV_Application_ReturnID_Quit)) {
            quit = true;
        } else if (sigs != 0) {
            sigs = Wait(sigs | SIGBREAKF_CTRL_C);
        }
    }
    EXPECT_TRUE(quit);
}

TEST_F(WindowInput, AContextMenuChoiceTriggersItsItem)
{
    Object* strip = MUI_MakeObject(MUIO_MenustripNM, kMenu, MUIO_MenustripNM_CommandKeyCheck);
    Open();
    SetAttrs(low, MUIA_ContextMenu, strip, TAG_DONE);
    auto* item = reinterpret_cast<Object*>(DoMethod(strip, MUIM_FindUData, 3));
    DoMethod(item, MUIM_Notify, MUIA_Menuitem_Trigger, MUIV_EveryTime, recorder, 1,
             MUIM_Recorder_Call);
    ASSERT_TRUE(MuiTestChooseContextMenu(low, 3));
    // The item's notification still fires.
    EXPECT_EQ(MuiTestProcess(test.app), 0U) << "a context menu returns no ID";
    EXPECT_EQ(testsupport::NotedBy(recorder).size(), 1U);
    // high has no context menu, so the choice fails.
    EXPECT_FALSE(MuiTestChooseContextMenu(high, 3)) << "no context menu";
    // Cleared before the strip is disposed, so low keeps no pointer to it.
    SetAttrs(low, MUIA_ContextMenu, nullptr, TAG_DONE);
    MUI_DisposeObject(strip);
}

// A context menu the user closed goes away once the main task waits again.
TEST_F(WindowInput, AClosedContextMenuIsFreedByTheNextWait)
{
    Object* strip = MUI_MakeObject(MUIO_MenustripNM, kMenu, MUIO_MenustripNM_CommandKeyCheck);
    Open();
    SetAttrs(low, MUIA_ContextMenu, strip, TAG_DONE);
    // Counts Qt's top-level widgets that are menus, whether shown or not.
    auto menus = [] {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            count += qobject_cast<QMenu*>(widget) != nullptr ? 1 : 0;
        }
        return count;
    };
    const int before = menus();
    ASSERT_TRUE(MuiTestRightClick(low));
    MuiTestProcess(test.app);
    ASSERT_GT(menus(), before) << "the pop-up menu is shown";
    // Closed the way a user would close it; the count is checked again only after the wait.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget); menu != nullptr && menu->isVisible()) {
            menu->close();
        }
    }
    // One real wait of the main task, ended from another task once the wait runs
    // Qt's loop (the call queued here is run by that loop, and only by it): a
    // signal that came before the wait would end it at once, with the loop never
    // run.
    Task* self = FindTask(nullptr);
    // -1 asks for any free signal bit; a negative result means none was free.
    const BYTE bit = AllocSignal(-1);
    ASSERT_GE(bit, 0);
    std::atomic<bool> waiting{false};
    // Because it is queued, this sets waiting only when a Qt loop runs, and here that is the loop
    // inside Wait.
    QMetaObject::invokeMethod(
        qApp, [&waiting] { waiting = true; }, Qt::QueuedConnection);
    // Signals the main task only after the queued call ran, so the signal cannot arrive before the
    // wait begins.
    std::thread waker([self, bit, &waiting] {
        testsupport::WaitFor([&waiting] { return waiting.load(); });
        Signal(self, 1UL << bit);
    });
    Wait(1UL << bit);
    waker.join();
    FreeSignal(bit);
    // The wait freed the closed menu, so the count is back where it was.
    EXPECT_EQ(menus(), before);
    SetAttrs(low, MUIA_ContextMenu, nullptr, TAG_DONE);
    MUI_DisposeObject(strip);
}

// The drop hook of a listener: what the AppMessage held.
struct Dropped {
    // count is am_NumArgs; drawer and name are filled from the first argument only.
    LONG count = 0;
    std::string drawer;
    std::string name;
};

IPTR DropHook(Hook* hook, APTR, APTR param)
{
    // param points at the AppMessage pointer that MUIV_TriggerValue passed through MUIM_CallHook.
    auto* message = *static_cast<AppMessage**>(param);
    auto* dropped = static_cast<Dropped*>(hook->h_Data);
    dropped->count = message->am_NumArgs;
    char drawer[1024] = {};
    // With no arguments, or when the lock's name cannot be got into 1024 bytes, only the count is
    // kept.
    if (message->am_NumArgs > 0 &&
        NameFromLock(message->am_ArgList[0].wa_Lock, drawer, sizeof(drawer)) == DOSTRUE) {
        dropped->drawer = drawer;
        dropped->name = message->am_ArgList[0].wa_Name;
    }
    return 0;
}

TEST_F(WindowInput, ADroppedFileReachesTheListeningObject)
{
    const testsupport::TempFolder folder;
    const std::string file = folder / "beat.wav";
    // Creates the empty file so that its drawer and name can be resolved.
    std::fclose(std::fopen(file.c_str(), "w"));

    // MUIA_Window_AppWindow makes the window accept dropped files.
    Open(MUIA_Window_AppWindow, TRUE);
    Dropped onProbe;
    Dropped onWindow;
    Hook probeHook;
    probeHook.h_Entry = DropHook;
    probeHook.h_Data = &onProbe;
    Hook windowHook;
    windowHook.h_Entry = DropHook;
    windowHook.h_Data = &onWindow;
    // The hook is called on the object itself, with the AppMessage as its argument.
    DoMethod(low, MUIM_Notify, MUIA_AppMessage, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_CallHook,
             &probeHook, MUIV_TriggerValue);
    DoMethod(test.window, MUIM_Notify, MUIA_AppMessage, MUIV_EveryTime, MUIV_Notify_Self, 3,
             MUIM_CallHook, &windowHook, MUIV_TriggerValue);

    const char* paths[] = {file.c_str()};
    ASSERT_TRUE(MuiTestDropFiles(low, paths, 1));
    MuiTestProcess(test.app);
    EXPECT_EQ(onProbe.count, 1);
    EXPECT_EQ(onProbe.drawer, folder.Path());
    EXPECT_EQ(onProbe.name, "beat.wav");
    EXPECT_EQ(onWindow.count, 0) << "the listener under the drop takes it";

    ASSERT_TRUE(MuiTestDropFiles(button, paths, 1));
    MuiTestProcess(test.app);
    EXPECT_EQ(onWindow.count, 1) << "no listener under the drop: the window";
    EXPECT_EQ(onWindow.name, "beat.wav");
}

TEST_F(WindowInput, OnlyLocalFilesWithinBoundsAreDelivered)
{
    const testsupport::TempFolder folder;
    const std::string file = folder / "beat.wav";
    std::fclose(std::fopen(file.c_str(), "w"));
    // A path inside the folder, through an 1100-character drawer name that is never created.
    const std::string overLong = folder / (std::string(1100, 'a') + "/beat.wav");

    Open(MUIA_Window_AppWindow, TRUE);
    Dropped onWindow;
    Hook windowHook;
    windowHook.h_Entry = DropHook;
    windowHook.h_Data = &onWindow;
    DoMethod(test.window, MUIM_Notify, MUIA_AppMessage, MUIV_EveryTime, MUIV_Notify_Self, 3,
             MUIM_CallHook, &windowHook, MUIV_TriggerValue);

    // Three kinds of path that must not be delivered: one on another host, one that is over-long,
    // and one in a drawer that does not exist.
    const struct {
        const char* name;
        std::string refused;
    } cases[] = {
        {"a file of another host", "//otherhost/share/beat.wav"},
        {"an over-long path", overLong},
        {"a drawer that is not there", "/muitest-no-such-drawer/beat.wav"},
    };
    for (const auto& c : cases) {
        // Reset so that a message from the previous case cannot satisfy this one.
        onWindow = Dropped{};
        const char* alone[] = {c.refused.c_str()};
        // A refused path dropped alone gives no AppMessage at all.
        MuiTestDropFiles(test.window, alone, 1);
        MuiTestProcess(test.app);
        EXPECT_EQ(onWindow.count, 0) << c.name << ": no AppMessage";

        const char* withGood[] = {c.refused.c_str(), file.c_str()};
        // Dropped together with the good file, the message holds one argument: the good file.
        ASSERT_TRUE(MuiTestDropFiles(test.window, withGood, 2)) << c.name;
        MuiTestProcess(test.app);
        EXPECT_EQ(onWindow.count, 1) << c.name << ": only the local file";
        EXPECT_EQ(onWindow.drawer, folder.Path()) << c.name;
        EXPECT_EQ(onWindow.name, "beat.wav") << c.name;
    }
}

} // namespace

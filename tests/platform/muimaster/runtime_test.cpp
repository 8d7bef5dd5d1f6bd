// Changes while the program runs: members added to and removed from a shown group,
// windows of the layer's own, window places kept by their identifier, sleep, and
// CTRL-C from the process's signals.
#include "recorder.h"
#include "settings_folders.h"

#include <csignal>
#include <fstream>
#include <intuition/intuition.h>
#include <sstream>

namespace {

// Per-object counts of MUIM_Setup and MUIM_Cleanup, read through Counts; the tests expect both to
// start at zero.
struct CountingData {
    int setups;
    int cleanups;
};

// Counts setups and cleanups and passes them on to Area. For MUIM_AskMinMax the superclass fills
// the sizes first and AddFixedSize then adjusts them with 40 and 25, which the tests see as a
// member 40 wide.
IPTR CountingDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case MUIM_Setup:
        ++InstData<CountingData>(cl, obj)->setups;
        return DoSuperMethodA(cl, obj, msg);
    case MUIM_Cleanup:
        ++InstData<CountingData>(cl, obj)->cleanups;
        return DoSuperMethodA(cl, obj, msg);
    case MUIM_AskMinMax: {
        DoSuperMethodA(cl, obj, msg);
        AddFixedSize(msg, 40, 25);
        return 0;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

// Each test gets a window whose root group holds lane, a horizontal group with no spacing, and
// button, a 40 x 20 object that reports presses; the window identifier TST1 lets its place be
// kept. The recorder is outside the application and freed after it, and the counting class is
// deleted last, once the application has disposed the objects made of it.
class Runtime : public ::testing::Test {
protected:
    void SetUp() override
    {
        counting = MUI_CreateCustomClass(nullptr, MUIC_Area, nullptr, sizeof(CountingData),
                                         CountingDispatcher);
        ASSERT_NE(counting, nullptr);
        lane =
            MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_HorizSpacing, 0, TAG_DONE);
        button = MUI_NewObject(MUIC_Rectangle, MUIA_InputMode, MUIV_InputMode_RelVerify,
                               MUIA_FixWidth, 40, MUIA_FixHeight, 20, TAG_DONE);
        test = OpenTestApp(MUI_NewObject(MUIC_Group, Child, lane, Child, button, TAG_DONE),
                           MUIA_Window_ID, MAKE_ID('T', 'S', 'T', '1'));
        ASSERT_NE(test.app, nullptr);
        recorder = NewRecorder();
        MuiTestProcess(test.app);
    }
    void TearDown() override
    {
        MUI_DisposeObject(test.app);
        MUI_DisposeObject(recorder);
        EXPECT_TRUE(MUI_DeleteCustomClass(counting));
    }
    // Only for objects of the counting class, whose instance data is CountingData.
    CountingData* Counts(Object* obj) { return InstData<CountingData>(counting->mcc_Class, obj); }

    // Its EnvFile gives the path where an application's window places are kept, read by the
    // identifier test.
    PrivateSettingsFolders folders;

    MUI_CustomClass* counting = nullptr;
    Object* lane = nullptr;
    Object* button = nullptr;
    Object* recorder = nullptr;
    TestApp test;
};

// Members added between InitChange and ExitChange are not set up until ExitChange; after it, each
// is set up once, is 40 wide, and is tied to lane, the window and the application.
TEST_F(Runtime, MembersAddedToAShownGroupAreSetUpAndLaidOut)
{
    Object* clips[3];
    ASSERT_TRUE(DoMethod(lane, MUIM_Group_InitChange));
    // A reference, so each new object is stored in the array.
    for (Object*& clip : clips) {
        clip = NewObject(counting->mcc_Class, nullptr, TAG_DONE);
        DoMethod(lane, OM_ADDMEMBER, clip);
        EXPECT_EQ(Counts(clip)->setups, 0) << "set up at the end of the change";
    }
    DoMethod(lane, MUIM_Group_ExitChange);
    for (Object* clip : clips) {
        EXPECT_EQ(Counts(clip)->setups, 1);
        EXPECT_EQ(_mwidth(clip), 40);
        EXPECT_EQ(_parent(clip), lane);
        EXPECT_EQ(_win(clip), test.window);
        EXPECT_EQ(_app(clip), test.app);
        IPTR parent = 0;
        GetAttr(MUIA_Parent, clip, &parent);
        EXPECT_EQ(parent, reinterpret_cast<IPTR>(lane));
    }
    // With no spacing, the second clip's left edge is the first's plus its 40 width.
    EXPECT_EQ(_mleft(clips[1]), _mleft(clips[0]) + 40) << "side by side without gaps";

    DoMethod(lane, MUIM_Group_InitChange);
    // Removal in a change of its own cleans the clip up once and leaves it without a parent; it is
    // disposed here because lane no longer holds it.
    DoMethod(lane, OM_REMMEMBER, clips[1]);
    DoMethod(lane, MUIM_Group_ExitChange);
    EXPECT_EQ(Counts(clips[1])->cleanups, 1);
    EXPECT_EQ(_parent(clips[1]), nullptr);
    MUI_DisposeObject(clips[1]);

    std::vector<Object*> members;
    ForEachMember(lane, [&](Object* member) { members.push_back(member); });
    EXPECT_EQ(members, (std::vector<Object*>{clips[0], clips[2]}));
    // After the next pass the third clip takes the second's place, at the first's left edge plus
    // 40.
    MuiTestProcess(test.app);
    EXPECT_EQ(_mleft(clips[2]), _mleft(clips[0]) + 40) << "laid out again";

    // Closing the window cleans up every member still shown; clips[0] had no cleanup before.
    SetAttrs(test.window, MUIA_Window_Open, FALSE, TAG_DONE);
    EXPECT_EQ(Counts(clips[0])->cleanups, 1) << "closing the window cleans up";
}

// The walks over a group's members, as the studio's lanes use them: in order, none for
// what is no group, and a walk that removes and disposes each clip it is given (a lane
// emptied) visits every clip once.
TEST_F(Runtime, WalksOverAGroupsMembers)
{
    std::vector<Object*> clips;
    ASSERT_TRUE(DoMethod(lane, MUIM_Group_InitChange));
    for (int i = 0; i < 3; ++i) {
        clips.push_back(NewObject(counting->mcc_Class, nullptr, TAG_DONE));
        DoMethod(lane, OM_ADDMEMBER, clips.back());
    }
    DoMethod(lane, MUIM_Group_ExitChange);
    std::vector<Object*> seen;
    ForEachMember(lane, [&](Object* clip) { seen.push_back(clip); });
    EXPECT_EQ(seen, clips);
    EXPECT_EQ(FindMember(lane, [&](Object* clip) { return clip == clips[1]; }), clips[1]);
    // A null pointer, a rectangle and a window each count as no group: the walk calls nothing and
    // the search finds nothing.
    for (Object* noGroup : {static_cast<Object*>(nullptr), button, test.window}) {
        ForEachMember(noGroup, [](Object*) { ADD_FAILURE() << "no group has no members"; });
        EXPECT_EQ(FindMember(noGroup, [](Object*) { return true; }), nullptr);
    }

    seen.clear();
    ASSERT_TRUE(DoMethod(lane, MUIM_Group_InitChange));
    // Each clip is removed and disposed from inside the walk, so the walk must go on past a member
    // that is no longer in lane; seeing all three clips once, in order, shows that it does.
    ForEachMember(lane, [&](Object* clip) {
        seen.push_back(clip);
        DoMethod(lane, OM_REMMEMBER, clip);
        MUI_DisposeObject(clip);
    });
    DoMethod(lane, MUIM_Group_ExitChange);
    EXPECT_EQ(seen, clips);
    EXPECT_EQ(FindMember(lane, [](Object*) { return true; }), nullptr) << "the lane is empty";
}

// AboutMUI and OpenConfigWindow each open a window of their own, with test.window as reference.
// Every window in the list but the test's is counted if open, then shut by its close gadget, and
// must be closed after one pass; two are expected, one for each method.
TEST_F(Runtime, TheLayersOwnWindowsOpenAndCloseThemselves)
{
    const IPTR methods[] = {MUIM_Application_AboutMUI, MUIM_Application_OpenConfigWindow};
    for (IPTR method : methods) {
        EXPECT_TRUE(DoMethod(test.app, method, test.window, 0)) << method;
    }
    IPTR list = 0;
    GetAttr(MUIA_Application_WindowList, test.app, &list);
    int open = 0;
    // The window list comes back as an IPTR holding a MinList pointer, which this ForEachMember
    // walks.
    ForEachMember(reinterpret_cast<MinList*>(list), [&](Object* window) {
        if (window == test.window) {
            return;
        }
        IPTR isOpen = FALSE;
        GetAttr(MUIA_Window_Open, window, &isOpen);
        open += isOpen != FALSE;
        MuiTestCloseGadget(window);
        MuiTestProcess(test.app);
        GetAttr(MUIA_Window_Open, window, &isOpen);
        EXPECT_EQ(isOpen, IPTR{FALSE});
    });
    EXPECT_EQ(open, 2);
}

TEST_F(Runtime, AWindowKeepsItsPlaceByItsIdentifier)
{
    IPTR width = 0;
    SetAttrs(test.window, MUIA_Window_Open, FALSE, TAG_DONE);
    SetAttrs(test.window, MUIA_Window_Open, TRUE, TAG_DONE);
    GetAttr(MUIA_Window_Width, test.window, &width);
    EXPECT_GT(width, 0U);
    MuiTestProcess(test.app);
    // Another window with the same identifier opens where this one was.
    IPTR height = 0;
    GetAttr(MUIA_Window_Height, test.window, &height);
    SetAttrs(test.window, MUIA_Window_Open, FALSE, TAG_DONE);
    // Added to the application, which then disposes it with its other windows.
    Object* twin =
        MUI_NewObject(MUIC_Window, MUIA_Window_ID, MAKE_ID('T', 'S', 'T', '1'),
                      MUIA_Window_RootObject, MUI_NewObject(MUIC_Rectangle, TAG_DONE), TAG_DONE);
    DoMethod(test.app, OM_ADDMEMBER, twin);
    SetAttrs(twin, MUIA_Window_Open, TRUE, TAG_DONE);
    IPTR twinWidth = 0;
    IPTR twinHeight = 0;
    GetAttr(MUIA_Window_Width, twin, &twinWidth);
    GetAttr(MUIA_Window_Height, twin, &twinHeight);
    EXPECT_EQ(twinWidth, width);
    EXPECT_EQ(twinHeight, height);

    // Kept for the next run of the program too.
    std::ifstream file(folders.EnvFile("Muitest.windows"));
    std::stringstream content;
    content << file.rdbuf();
    // The places file of the application named Muitest must begin with the window's identifier in
    // eight hex digits and a space.
    EXPECT_EQ(content.str().rfind("54535431 ", 0), 0U) << content.str();
}

// Each line holds an identifier, left, top, width and height. Window 1's left edge is the smallest
// LONG, window 2 is zero wide and window 3 is 999999 wide; none of these may be taken, and only
// window 4's place, 210 wide, is. A window that did not take its place must still open with a left
// edge above -30000 and a width under 30000.
TEST(WindowPlaces, AnUnlikelyPlaceInTheFileIsNotTaken)
{
    PrivateSettingsFolders folders;
    const std::string path = folders.EnvFile("Muiplaces.windows");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "00000001 -2147483648 10 210 100\n"
                           "00000002 10 10 0 120\n"
                           "00000003 10 10 999999 100\n"
                           "00000004 30 40 210 120\n";
    Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Base, "Muiplaces", TAG_DONE);
    ASSERT_NE(app, nullptr);
    const struct {
        ULONG id;
        bool taken;
    } cases[] = {{1, false}, {2, false}, {3, false}, {4, true}};
    for (const auto& c : cases) {
        Object* window = MUI_NewObject(MUIC_Window, MUIA_Window_ID, c.id, MUIA_Window_RootObject,
                                       MUI_NewObject(MUIC_Rectangle, TAG_DONE), TAG_DONE);
        DoMethod(app, OM_ADDMEMBER, window);
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
        IPTR left = 0;
        IPTR width = 0;
        GetAttr(MUIA_Window_LeftEdge, window, &left);
        GetAttr(MUIA_Window_Width, window, &width);
        EXPECT_GT(static_cast<LONG>(left), -30000) << "window " << c.id;
        EXPECT_LT(width, 30000U) << "window " << c.id;
        // A width of 210 tells a taken place from the size a window gets without one.
        EXPECT_EQ(width == 210, c.taken) << "window " << c.id;
    }
    MUI_DisposeObject(app);
}

// Writes the kept places of a table of cases, each case's line one line of the file.
template <typename Case, std::size_t N>
void KeepPlaces(const std::string& path, const Case (&cases)[N])
{
    // Creates the settings folder if needed and replaces any earlier file.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path);
    for (const Case& c : cases) {
        file << c.line << "\n";
    }
}

// Where a window of the identifier opens, its edges the frame's, which the toolkit
// draws around the place.
struct Opened {
    LONG left, top, width, height;
};

// Makes a window of the identifier around root, adds it to app, which then disposes it, and opens
// it before reading its edges and size.
Opened OpenWindowOf(Object* app, ULONG id, Object* root)
{
    Object* window =
        MUI_NewObject(MUIC_Window, MUIA_Window_ID, id, MUIA_Window_RootObject, root, TAG_DONE);
    DoMethod(app, OM_ADDMEMBER, window);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    // Read through IPTR and cast to LONG, so an edge left of or above the screen comes out
    // negative.
    auto get = [window](ULONG attribute) {
        IPTR value = 0;
        GetAttr(attribute, window, &value);
        return static_cast<LONG>(value);
    };
    return {get(MUIA_Window_LeftEdge), get(MUIA_Window_TopEdge), get(MUIA_Window_Width),
            get(MUIA_Window_Height)};
}

// A kept place opens the window on the screen it opens on, wholly and at most as large
// as the screen: one kept on a larger screen, or off it, opens a window a user sees.
TEST(WindowPlaces, AKeptPlaceIsFittedToTheScreen)
{
    PrivateSettingsFolders folders;
    struct Case {
        const char* line;
        LONG left, top, width, height; // where the window opens on a 1600 x 1200 screen
    };
    // Traced on 1600 x 1200: 20000 x 20000 shrinks to the screen; a 300 x 200 place at 5000, 6000
    // or at 1500, 1100 slides back to 1600 - 300 = 1300 and 1200 - 200 = 1000; negative edges move
    // to 0; a place 2000 wide at -100 becomes 1600 wide at 0; a place that fits stays where it is.
    const Case cases[] = {
        {"00000001 0 0 20000 20000", 0, 0, 1600, 1200},
        {"00000002 5000 6000 300 200", 1300, 1000, 300, 200},
        {"00000003 -4000 -3000 300 200", 0, 0, 300, 200},
        {"00000004 1500 1100 300 200", 1300, 1000, 300, 200},
        {"00000005 -100 300 2000 100", 0, 300, 1600, 100},
        {"00000006 30 40 210 120", 30, 40, 210, 120},
    };
    KeepPlaces(folders.EnvFile("Muiscreen.windows"), cases);
    // Edges may differ by up to the frame drawn around the place; widths and heights must match
    // exactly.
    constexpr LONG kFrame = 8;
    MuiTestSetScreenSize(1600, 1200);
    Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Base, "Muiscreen", TAG_DONE);
    ASSERT_NE(app, nullptr);
    ULONG id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Opened opened = OpenWindowOf(app, ++id, MUI_NewObject(MUIC_Rectangle, TAG_DONE));
        EXPECT_NEAR(opened.left, c.left, kFrame);
        EXPECT_NEAR(opened.top, c.top, kFrame);
        EXPECT_EQ(opened.width, c.width);
        EXPECT_EQ(opened.height, c.height);
    }
    MUI_DisposeObject(app);
    MuiTestSetScreenSize(0, 0);
}

// A window is never smaller than its objects let it be, so a place kept smaller is
// fitted by the size the window takes: at the screen's far edges the whole window is
// still on it.
TEST(WindowPlaces, APlaceKeptSmallerThanTheWindowIsFittedByTheWindowsSize)
{
    PrivateSettingsFolders folders;
    constexpr LONG kScreenWidth = 1600;
    constexpr LONG kScreenHeight = 1200;
    constexpr LONG kAtTheFarEdge = -1;
    struct Case {
        const char* line;
        LONG left, top; // where the window opens; kAtTheFarEdge: flush with the right or bottom
    };
    // The kept sizes of 1 and 10 are below the 300 x 200 root, so every window opens at least that
    // large, and a place at or past the far edge is pulled in by the window's own size: a window
    // opened 310 wide is expected at 1600 - 310 = 1290, give or take the frame.
    const Case cases[] = {
        {"00000001 5000 5000 1 1", kAtTheFarEdge, kAtTheFarEdge},
        {"00000002 1599 1199 1 1", kAtTheFarEdge, kAtTheFarEdge},
        {"00000003 1500 20 10 10", kAtTheFarEdge, 20},
        {"00000004 -4000 -3000 1 1", 0, 0},
        {"00000005 100 200 1 1", 100, 200},
    };
    KeepPlaces(folders.EnvFile("Muismall.windows"), cases);
    constexpr LONG kFrame = 8;
    constexpr LONG kRootWidth = 300;
    constexpr LONG kRootHeight = 200;
    MuiTestSetScreenSize(kScreenWidth, kScreenHeight);
    Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Base, "Muismall", TAG_DONE);
    ASSERT_NE(app, nullptr);
    ULONG id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Opened opened = OpenWindowOf(app, ++id,
                                           MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, kRootWidth,
                                                         MUIA_FixHeight, kRootHeight, TAG_DONE));
        EXPECT_GE(opened.width, kRootWidth);
        EXPECT_GE(opened.height, kRootHeight);
        const LONG left = c.left == kAtTheFarEdge ? kScreenWidth - opened.width : c.left;
        const LONG top = c.top == kAtTheFarEdge ? kScreenHeight - opened.height : c.top;
        EXPECT_NEAR(opened.left, left, kFrame);
        EXPECT_NEAR(opened.top, top, kFrame);
    }
    MUI_DisposeObject(app);
    MuiTestSetScreenSize(0, 0);
}

// The file is what is kept: once it is gone (ENV: emptied), a window opens as on a
// first start, even in the process that kept the place.
TEST(WindowPlaces, APlaceWhoseFileIsGoneIsForgotten)
{
    PrivateSettingsFolders folders;
    const std::string path = folders.EnvFile("Muiforget.windows");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "00000001 30 40 210 120\n";
    Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Base, "Muiforget", TAG_DONE);
    ASSERT_NE(app, nullptr);
    // Each call makes a new window of identifier 1, reads the width it opens with and closes it
    // again; the windows stay in app until app is disposed.
    auto openWidth = [app]() {
        Object* window = MUI_NewObject(MUIC_Window, MUIA_Window_ID, 1, MUIA_Window_RootObject,
                                       MUI_NewObject(MUIC_Rectangle, TAG_DONE), TAG_DONE);
        DoMethod(app, OM_ADDMEMBER, window);
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
        IPTR width = 0;
        GetAttr(MUIA_Window_Width, window, &width);
        SetAttrs(window, MUIA_Window_Open, FALSE, TAG_DONE);
        return width;
    };
    EXPECT_EQ(openWidth(), 210U) << "the kept place";
    ASSERT_TRUE(std::filesystem::exists(path)) << "kept again on closing";
    std::filesystem::remove(path);
    EXPECT_NE(openWidth(), 210U) << "a place remembered past its file";
    MUI_DisposeObject(app);
}

// Sleep is set twice, so it must be cleared twice before input comes through. A click and a close
// gadget press while asleep, and a click after one wake, note nothing; after the second wake one
// click notes exactly one call, so the input made while asleep was not delivered later either.
TEST_F(Runtime, ASleepingApplicationTakesNoInput)
{
    DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, recorder, 1, MUIM_Recorder_Call);
    SetAttrs(test.app, MUIA_Application_Sleep, TRUE, TAG_DONE);
    SetAttrs(test.app, MUIA_Application_Sleep, TRUE, TAG_DONE);
    DoMethod(test.window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, recorder, 1,
             MUIM_Recorder_Call);
    MuiTestClick(button);
    MuiTestCloseGadget(test.window);
    MuiTestProcess(test.app);
    EXPECT_TRUE(testsupport::NotedBy(recorder).empty()) << "asleep";
    SetAttrs(test.app, MUIA_Application_Sleep, FALSE, TAG_DONE);
    MuiTestClick(button);
    MuiTestProcess(test.app);
    EXPECT_TRUE(testsupport::NotedBy(recorder).empty()) << "sleep nests";
    SetAttrs(test.app, MUIA_Application_Sleep, FALSE, TAG_DONE);
    MuiTestClick(button);
    MuiTestProcess(test.app);
    EXPECT_EQ(testsupport::NotedBy(recorder).size(), 1U) << "awake";
}

// The button's Intuition window is the one MUIA_Window_Window gives. A busy pointer set on it
// shows; while the application sleeps, the pointer stays busy even after the window's own busy
// pointer is cleared, and waking brings the plain pointer back.
TEST_F(Runtime, TheBusyPointerOfAWindowAndOfASleepingApplication)
{
    IPTR window = 0;
    GetAttr(MUIA_Window_Window, test.window, &window);
    ASSERT_NE(window, 0U);
    EXPECT_EQ(_window(button), reinterpret_cast<Window*>(window));
    EXPECT_FALSE(MuiTestBusyPointer(test.window));
    SetWindowPointer(_window(button), WA_BusyPointer, TRUE, TAG_DONE);
    EXPECT_TRUE(MuiTestBusyPointer(test.window));
    SetAttrs(test.app, MUIA_Application_Sleep, TRUE, TAG_DONE);
    SetWindowPointer(_window(button), WA_BusyPointer, FALSE, TAG_DONE);
    EXPECT_TRUE(MuiTestBusyPointer(test.window)) << "the application sleeps";
    SetAttrs(test.app, MUIA_Application_Sleep, FALSE, TAG_DONE);
    EXPECT_FALSE(MuiTestBusyPointer(test.window));
    SetWindowPointer(nullptr, WA_BusyPointer, TRUE, TAG_DONE); // no window: nothing
}

TEST_F(Runtime, SigintAndSigtermArriveAsCtrlC)
{
    for (int which : {SIGINT, SIGTERM}) {
        // Any pending CTRL-C is cleared first, so the Wait can return only for the signal just
        // raised.
        SetSignal(0, SIGBREAKF_CTRL_C);
        std::raise(which);
        EXPECT_EQ(Wait(SIGBREAKF_CTRL_C), SIGBREAKF_CTRL_C) << which;
    }
}

} // namespace

namespace {

// Spacers take the room left; a row of a fixed member between two spacers stays as
// tall as that member, and the room goes to the member that can grow.
TEST(Layout, RoomGoesToWhatCanGrow)
{
    auto spacer = [] { return MUI_NewObject(MUIC_Group, TAG_DONE); };
    Object* fixed = MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 50, MUIA_FixHeight, 30, TAG_DONE);
    Object* row = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, Child, spacer(), Child, fixed,
                                Child, spacer(), TAG_DONE);
    Object* grower = MUI_NewObject(MUIC_Rectangle, TAG_DONE);
    Object* lane = MUI_NewObject(
        MUIC_Group, MUIA_Group_Horiz, TRUE, Child,
        MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 40, MUIA_FixHeight, 20, TAG_DONE), Child,
        spacer(), TAG_DONE);
    // In a root fixed 300 high, the row and lane take only their fixed members' heights of 30 and
    // 20, the fixed member keeps its width of 50 between the spacers, and the plain rectangle gets
    // more than half of the 300.
    TestApp test = OpenTestApp(MUI_NewObject(MUIC_Group, Child, row, Child, grower, Child, lane,
                                             MUIA_FixHeight, 300, TAG_DONE));
    ASSERT_NE(test.app, nullptr);
    MuiTestProcess(test.app);
    EXPECT_EQ(_height(row), 30);
    EXPECT_EQ(_width(fixed), 50);
    EXPECT_EQ(_height(lane), 20);
    EXPECT_GT(_height(grower), 150);
    MUI_DisposeObject(test.app);
}

} // namespace

namespace {

// A group fixed 206 high is split about equally between the rectangles around the balance. A press
// at the balance's centre, a move 30 down and a release give 30 from below to above, within 2.
TEST(Layout, DraggingABalanceGivesRoomFromOneNeighbourToTheOther)
{
    Object* above = MUI_NewObject(MUIC_Rectangle, TAG_DONE);
    Object* balance = MUI_NewObject(MUIC_Balance, TAG_DONE);
    Object* below = MUI_NewObject(MUIC_Rectangle, TAG_DONE);
    TestApp test = OpenTestApp(MUI_NewObject(MUIC_Group, MUIA_FixHeight, 206, MUIA_FixWidth, 100,
                                             Child, above, Child, balance, Child, below, TAG_DONE));
    ASSERT_NE(test.app, nullptr);
    MuiTestProcess(test.app);
    const LONG aboveBefore = _height(above);
    const LONG belowBefore = _height(below);
    EXPECT_NEAR(aboveBefore, belowBefore, 1);
    const LONG x = _left(balance) + _width(balance) / 2;
    const LONG y = _top(balance) + _height(balance) / 2;
    MuiTestMouseButton(test.window, x, y, SELECTDOWN);
    MuiTestMouseMove(test.window, x, y + 30);
    MuiTestMouseButton(test.window, x, y + 30, SELECTUP);
    MuiTestProcess(test.app);
    EXPECT_NEAR(_height(above), aboveBefore + 30, 2);
    EXPECT_NEAR(_height(below), belowBefore - 30, 2);
    MUI_DisposeObject(test.app);
}

} // namespace

namespace {

// The width a window opens with around a small object, with a menu bar of `titles`.
LONG OpeningWidth(int titles)
{
    // The last `titles` entries are used, so titles must be at most 8: one title gives only
    // "Settings", and eight give them all.
    static const char* const kTitles[] = {"Project", "Edit",    "Tracks", "Drums",
                                          "Mixer",   "Windows", "Help",   "Settings"};
    std::vector<NewMenu> table;
    for (int i = 0; i < titles; ++i) {
        table.push_back({NM_TITLE, kTitles[8 - titles + i], nullptr, 0, 0, nullptr});
        // Each title gets one item whose user data is its number, counting from 1.
        table.push_back({NM_ITEM, "Item", nullptr, 0, 0, reinterpret_cast<APTR>(i + 1)});
    }
    table.push_back({NM_END, nullptr, nullptr, 0, 0, nullptr});
    Object* root = MUI_NewObject(MUIC_Rectangle, MUIA_FixHeight, 20, TAG_DONE);
    TestApp test =
        OpenTestApp(root, MUIA_Window_Menustrip,
                    reinterpret_cast<IPTR>(MUI_MakeObject(MUIO_MenustripNM, table.data(), 0)));
    if (test.app == nullptr) {
        return -1;
    }
    MuiTestProcess(test.app);
    // The root has a fixed height only, so its width is what the window opens with; -1 above marks
    // an application that could not be made.
    const LONG width = _width(root);
    MUI_DisposeObject(test.app);
    return width;
}

TEST(Layout, AWindowOpensWideEnoughForItsMenuTitles)
{
    const LONG oneTitle = OpeningWidth(1);
    ASSERT_GT(oneTitle, 0);
    // Eight titles must make the root more than 7 x 20 = 140 wider than one title does, which is
    // more than 20 for each added title.
    EXPECT_GT(OpeningWidth(8), oneTitle + 7 * 20) << "every title shows, \"Settings\" too";
}

} // namespace

namespace {

// A group answers MUIM_AskMinMax from its members' sizes, without a window.
TEST(Layout, AGroupsSizesComeFromItsMembers)
{
    auto fixed = [](LONG width, LONG height) {
        return MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, width, MUIA_FixHeight, height,
                             TAG_DONE);
    };
    struct Case {
        const char* name;
        Object* group;
        MUI_MinMax expected;
    };
    // MUI_MinMax holds MinWidth, MinHeight, MaxWidth, MaxHeight, DefWidth and DefHeight; with
    // fixed members all three sizes agree. Row: 40 + 5 + 60 = 105 wide and as tall as the taller
    // 30. Column: 20 + 30 = 50 tall and as wide as the wider 60. Grid: columns 30 and 20 wide plus
    // 1 make 51, and rows 10 and 20 tall plus 1 make 31.
    const Case cases[] = {
        {"a row adds up its widths",
         MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 5, Child,
                       fixed(40, 20), Child, fixed(60, 30), TAG_DONE),
         {105, 30, 105, 30, 105, 30}},
        {"a column adds up its heights",
         MUI_NewObject(MUIC_Group, MUIA_Group_Spacing, 0, Child, fixed(40, 20), Child,
                       fixed(60, 30), TAG_DONE),
         {60, 50, 60, 50, 60, 50}},
        {"a grid of two columns",
         MUI_NewObject(MUIC_Group, MUIA_Group_Columns, 2, MUIA_Group_Spacing, 1, Child,
                       fixed(10, 10), Child, fixed(20, 10), Child, fixed(30, 5), Child,
                       fixed(10, 20), TAG_DONE),
         {51, 31, 51, 31, 51, 31}},
        {"a long member keeps its width",
         MUI_NewObject(MUIC_Group, Child, fixed(70000, 10), TAG_DONE),
         {70000, 10, 70000, 10, 70000, 10}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.group, nullptr) << c.name;
        MUI_MinMax mm;
        // Asked without a window or MUIM_Setup, so the sizes come from the members alone.
        DoMethod(c.group, MUIM_AskMinMax, &mm);
        EXPECT_EQ(mm.MinWidth, c.expected.MinWidth) << c.name;
        EXPECT_EQ(mm.MinHeight, c.expected.MinHeight) << c.name;
        EXPECT_EQ(mm.MaxWidth, c.expected.MaxWidth) << c.name;
        EXPECT_EQ(mm.MaxHeight, c.expected.MaxHeight) << c.name;
        EXPECT_EQ(mm.DefWidth, c.expected.DefWidth) << c.name;
        EXPECT_EQ(mm.DefHeight, c.expected.DefHeight) << c.name;
        MUI_DisposeObject(c.group);
    }
    // The frame goes around the members: a framed group is as much larger as its frame.
    Object* plain = MUI_NewObject(MUIC_Group, Child, fixed(30, 10), TAG_DONE);
    Object* framed =
        MUI_NewObject(MUIC_Group, MUIA_Frame, MUIV_Frame_Group, Child, fixed(30, 10), TAG_DONE);
    Object* frameOnly = MUI_NewObject(MUIC_Rectangle, MUIA_Frame, MUIV_Frame_Group, TAG_DONE);
    MUI_MinMax inner;
    MUI_MinMax outer;
    MUI_MinMax frame;
    DoMethod(plain, MUIM_AskMinMax, &inner);
    DoMethod(framed, MUIM_AskMinMax, &outer);
    DoMethod(frameOnly, MUIM_AskMinMax, &frame);
    // The frame is measured on an empty framed rectangle; its height above zero keeps these sums
    // from holding when there is no frame at all.
    EXPECT_EQ(outer.MinWidth, inner.MinWidth + frame.MinWidth);
    EXPECT_EQ(outer.MinHeight, inner.MinHeight + frame.MinHeight);
    EXPECT_GT(frame.MinHeight, 0);
    MUI_DisposeObject(plain);
    MUI_DisposeObject(framed);
    MUI_DisposeObject(frameOnly);

    // An empty group, used above as a spacer, has no minimum width.
    Object* spacer = MUI_NewObject(MUIC_Group, TAG_DONE);
    MUI_MinMax mm;
    DoMethod(spacer, MUIM_AskMinMax, &mm);
    EXPECT_EQ(mm.MinWidth, 0);
    EXPECT_GE(mm.MaxWidth, MUI_MAXMAX) << "an empty group takes the room left";
    MUI_DisposeObject(spacer);
}

} // namespace

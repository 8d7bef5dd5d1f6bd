// Starting and ending the whole program: the three ways out, the start-up stretch of
// the information window, and the start-ups that fail.
#include "studio_env.h"
#include "studio_objects.h"
#include "studio_run.h"

#include <algorithm>
#include <exec/exec.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <muimaster/classlibrary.h>
#include <muimaster/muitest.h>
#include <support/temp_folder.h>

namespace studiotest {
namespace {

namespace fs = std::filesystem;

// Quit's user data; none of the other items' values (1 to 10) is -1.
constexpr IPTR kQuitItem = static_cast<IPTR>(-1);

// Puts the events in one comma-separated line for failure messages; an empty list gives an empty
// string.
std::string Joined(const std::vector<std::string>& events)
{
    std::string text;
    for (const std::string& event : events) {
        text += (text.empty() ? "" : ", ") + event;
    }
    return text;
}

// Every window that opened is closed at the end.
bool AllClosed(const std::vector<std::string>& events)
{
    // Each event reads "<verb> <window>". The map keeps only the latest verb per window, so "open
    // HRL1", "closed HRL1" leaves HRL1 closed, and any window whose last event is "open" makes the
    // result false.
    std::map<std::string, bool> open;
    for (const std::string& event : events) {
        const std::size_t space = event.find(' ');
        open[event.substr(space + 1)] = event.compare(0, space, "open") == 0;
    }
    return std::none_of(open.begin(), open.end(), [](const auto& w) { return w.second; });
}

// One way out: its trace name, the program's arguments, and the steps that end the run.
struct EndingCase {
    const char* name;
    std::vector<std::string> arguments;
    void (*end)(Script& script);
};

const EndingCase kEndings[] = {
    {"Quit... in the Project menu, started with a file argument",
     {"song.wav"},
     [](Script& script) {
         script.InMain([](Object* app) {
             EXPECT_TRUE(MuiTestChooseMenu(FindWindow(app, kMainWindowID), kQuitItem));
         });
     }},
    {"the main window's close gadget, started without arguments",
     {},
     [](Script& script) {
         script.InMain(
             [](Object* app) { EXPECT_TRUE(MuiTestCloseGadget(FindWindow(app, kMainWindowID))); });
     }},
    {"CTRL-C", {}, [](Script& script) { script.SendBreak(); }},
};

TEST(StudioLifecycle, EachWayOutEndsTheProgramCleanly)
{
    ForgetAllSettings();
    for (const EndingCase& ending : kEndings) {
        SCOPED_TRACE(ending.name);
        // The count of pooled blocks before the run is compared after it, so every block a run
        // takes must be given back, whichever way it ended.
        const std::size_t blocksBefore = ExecPooledBlocksInUse();
        bool runningBefore = false;
        const RunResult result = RunStudio(
            [&](Script& script) {
                runningBefore = script.StillRunning();
                ending.end(script);
            },
            {}, ending.arguments);
        EXPECT_TRUE(runningBefore);
        // The stop closes the main window first.
        const auto opened = std::find(result.events.begin(), result.events.end(), "open HRL1");
        ASSERT_NE(opened, result.events.end()) << Joined(result.events);
        ASSERT_NE(opened + 1, result.events.end()) << Joined(result.events);
        EXPECT_EQ(opened[1], "closed HRL1") << Joined(result.events);
        EXPECT_TRUE(AllClosed(result.events)) << Joined(result.events);
        EXPECT_EQ(ExecPooledBlocksInUse(), blocksBefore);
        // After the run the lamps' class library must no longer be loaded.
        EXPECT_FALSE(ClassLibraryLoaded("Lamp.mcc"));
    }
}

// The menu items hand their user data to the input loop as well; only Quit's ends it.
TEST(StudioLifecycle, NoOtherMenuItemEndsTheProgram)
{
    struct Item {
        IPTR userData;
        const char* label;
        // A value of 0 means there is no window of the program's to wait for.
        ULONG opens; // the program's window it opens, or 0 for MUI's own
    };
    const Item items[] = {
        {1, "About...", kAboutWindowID},
        {2, "About MUI...", 0},
        {3, "MUI...", 0},
        {5, "Program...", kSettingsWindowID},
        {8, "Drumpad...", kDrumpadWindowID},
        {9, "Piano...", kPianoWindowID},
        {10, "Info...", kMidiInfoWindowID},
    };
    ForgetAllSettings();
    RunStudio([&](Script& script) {
        for (const Item& item : items) {
            SCOPED_TRACE(item.label);
            // Chosen twice: a window that is open already stays open.
            for (int time = 0; time < 2; ++time) {
                script.InMain([&](Object* app) {
                    Object* main = FindWindow(app, kMainWindowID);
                    EXPECT_TRUE(MuiTestChooseMenu(main, item.userData));
                });
                ASSERT_TRUE(script.StillRunning());
                if (item.opens != 0) {
                    EXPECT_TRUE(script.WaitFor(
                        [&](Object* app) { return IsOpen(FindWindow(app, item.opens)); }));
                }
            }
        }
        // After all the items the main window is still open, and only Quit then ends the run.
        script.InMain([](Object* app) {
            EXPECT_TRUE(IsOpen(FindWindow(app, kMainWindowID)));
            MuiTestChooseMenu(FindWindow(app, kMainWindowID), kQuitItem);
        });
    });
}

// The information window is the only one open while the instruments load and the
// stored settings are applied, and it closes right before the main window opens.
TEST(StudioLifecycle, InformationWindowCoversTheStartUp)
{
    // The first run stores 42 in the settings' object 29 to ENV, so that the second run's settings
    // load sets a value that can be recorded.
    ForgetAllSettings();
    // Something stored, so that the settings load shows.
    RunStudio([](Script& script) {
        script.InMain([](Object* app) {
            Object* settings = FindWindow(app, kSettingsWindowID);
            SetAttrs(FindExported(settings, 29), MUIA_Numeric_Value, 42, TAG_DONE);
            DoMethod(app, MUIM_Application_Save, MUIV_Application_Save_ENV);
            MuiTestChooseMenu(FindWindow(app, kMainWindowID), kQuitItem);
        });
    });

    // Static, so the hook stays alive while the notification set up in the second run holds its
    // address; it saves the information window as a picture when that window opens.
    static Hook picture = {
        {}, [](Hook*, APTR window, APTR) -> IPTR {
            const fs::path file = OutputFolder() / "studio-Info.png";
            EXPECT_TRUE(MuiTestSaveWindowPng(static_cast<Object*>(window), file.c_str()));
            return 0;
        }};
    const RunResult result =
        RunStudio([](Script& script) { script.SendBreak(); },
                  [](Object* app) {
                      Object* info = FindWindow(app, kInfoWindowID);
                      DoMethod(info, MUIM_Notify, MUIA_Window_Open, TRUE, MUIV_Notify_Self, 2,
                               MUIM_CallHook, &picture);
                      RecordOnSet(FindExported(FindWindow(app, kSettingsWindowID), 29),
                                  MUIA_Numeric_Value, "settings load");
                  });
    // The run must begin with exactly these four events, in this order: info open, settings load,
    // info closed, then main open.
    const std::vector<std::string> start = {"open HRL8", "settings load", "closed HRL8",
                                            "open HRL1"};
    ASSERT_GE(result.events.size(), start.size()) << Joined(result.events);
    EXPECT_TRUE(std::equal(start.begin(), start.end(), result.events.begin()))
        << Joined(result.events);
    // Clears the value stored by the first run, so later tests start without it.
    ForgetAllSettings();
}

// No application: the report in the debug output, no window, and still exit code 0.
TEST(StudioLifecycle, MissingClassLibraryEndsTheStartUp)
{
    const testsupport::TempFolder folder;
    const fs::path drawer = folder.Path();
    // The program drawer gets only Aboutbox.mcc in its mui drawer; it is set back to the real
    // drawer and the folder is removed before any check, so a failing expectation leaves nothing
    // changed.
    fs::create_directory(drawer / "mui");
    // Only the about window's class is there: the players' and the lamps' are missing.
    fs::copy_file(Drawer() / "mui" / "Aboutbox.mcc", drawer / "mui" / "Aboutbox.mcc");
    SetProgramDrawer(drawer.c_str());
    const std::size_t blocksBefore = ExecPooledBlocksInUse();
    DebugCaptureStart();
    const RunResult result = RunProgram({}, [](Script&) {});
    const std::string debug = DebugCaptureTake();
    DebugCaptureStop();
    SetProgramDrawer(Drawer().c_str());
    fs::remove_all(drawer);

    // Even without an application the exit code is 0, no window event is recorded, and the report
    // appears in the debug output.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(result.appMade);
    EXPECT_TRUE(result.events.empty()) << Joined(result.events);
    EXPECT_NE(debug.find("I can't create the app!\n"), std::string::npos) << debug;
    // The failed start-up must give back every pooled block and unload the about window's class
    // library.
    EXPECT_EQ(ExecPooledBlocksInUse(), blocksBefore);
    EXPECT_FALSE(ClassLibraryLoaded("Aboutbox.mcc"));
}

TEST(StudioLifecycle, MissingOrOldLibraryEndsAtOnceWithoutAWord)
{
    // Each case gives one library the version shown through ExecSetLibraryVersion.
    const struct {
        CONST_STRPTR library;
        LONG version;
    } cases[] = {
        {"intuition.library", 38},
        {"muimaster.library", 18},
        {"utility.library", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        ExecSetLibraryVersion(c.library, c.version);
        DebugCaptureStart();
        const RunResult result = RunProgram({}, [](Script&) {});
        const std::string debug = DebugCaptureTake();
        DebugCaptureStop();
        // The libraries are reset before the checks, so a failing case does not carry over into
        // the next one.
        ExecResetLibraries();
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_FALSE(result.appMade);
        // Nothing at all may reach the debug output.
        EXPECT_TRUE(debug.empty()) << debug;
    }
}

} // namespace
} // namespace studiotest

// The windows as a user meets them: opened from the menus or the toolbar, closed with
// their close gadgets and opened again as they were; their pictures for a person to
// look at.
#include "studio_env.h"
#include "studio_objects.h"
#include "studio_run.h"
#include "usb_fixture.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <mcc/lamp.h>
#include <muimaster/muitest.h>

namespace studiotest {
namespace {

namespace fs = std::filesystem;

constexpr IPTR kQuitItem = static_cast<IPTR>(-1);

Object* ExportToolbarButton(Object* app)
{
    return FindPicture(FindWindow(app, kMainWindowID), "toolbar/document-save-as.png");
}

// The string inside a pop-up, or the object itself.
Object* StringOf(Object* obj)
{
    Object* string = reinterpret_cast<Object*>(Attr(obj, MUIA_Popstring_String));
    return string != nullptr ? string : obj;
}

void Quit(Script& script)
{
    script.InMain(
        [](Object* app) { MuiTestChooseMenu(FindWindow(app, kMainWindowID), kQuitItem); });
}

// A change a user makes in the window, and how to see that it is still there.
struct WindowCase {
    const char* name;
    ULONG id;
    IPTR menuItem; // 0: the toolbar's Export button opens it
    void (*change)(Object* window);
    bool (*changed)(Object* window);
};

const WindowCase kClosable[] = {
    {"drum pads", kDrumpadWindowID, 8, nullptr, nullptr},
    {"piano", kPianoWindowID, 9,
     [](Object* w) {
         SetAttrs(StringOf(FindByText(w, "Sounds/Default/Fx 03.wav")), MUIA_String_Contents,
                  "Sounds/Default/Hit 09.wav", TAG_DONE);
     },
     [](Object* w) { return FindByText(w, "Sounds/Default/Hit 09.wav") != nullptr; }},
    {"export", kExportWindowID, 0,
     [](Object* w) { SetAttrs(FindByText(w, "Mp3"), MUIA_Cycle_Active, 1, TAG_DONE); },
     [](Object* w) { return FindByText(w, "Ogg") != nullptr; }},
    {"MIDI information", kMidiInfoWindowID, 10, nullptr, nullptr},
    {"settings", kSettingsWindowID, 5,
     [](Object* w) { SetAttrs(FindExported(w, 29), MUIA_Numeric_Value, 42, TAG_DONE); },
     [](Object* w) { return Attr(FindExported(w, 29), MUIA_Numeric_Value) == 42; }},
};

void OpenWindow(Script& script, const WindowCase& c)
{
    script.InMain([&](Object* app) {
        if (c.menuItem != 0) {
            EXPECT_TRUE(MuiTestChooseMenu(FindWindow(app, kMainWindowID), c.menuItem));
        } else {
            EXPECT_TRUE(MuiTestClick(ExportToolbarButton(app)));
        }
    });
    EXPECT_TRUE(script.WaitFor([&](Object* app) { return IsOpen(FindWindow(app, c.id)); }));
}

TEST(StudioWindows, CloseGadgetOnlyClosesAndTheWindowComesBackAsItWas)
{
    ForgetAllSettings();
    RunStudio([](Script& script) {
        for (const WindowCase& c : kClosable) {
            SCOPED_TRACE(c.name);
            OpenWindow(script, c);
            if (c.change != nullptr) {
                script.InMain([&](Object* app) { c.change(FindWindow(app, c.id)); });
            }
            script.InMain(
                [&](Object* app) { EXPECT_TRUE(MuiTestCloseGadget(FindWindow(app, c.id))); });
            EXPECT_TRUE(
                script.WaitFor([&](Object* app) { return !IsOpen(FindWindow(app, c.id)); }));
            ASSERT_TRUE(script.StillRunning());
            script.InMain([](Object* app) { EXPECT_TRUE(IsOpen(FindWindow(app, kMainWindowID))); });
            OpenWindow(script, c);
            if (c.changed != nullptr) {
                script.InMain([&](Object* app) { EXPECT_TRUE(c.changed(FindWindow(app, c.id))); });
            }
        }
        Quit(script);
    });
}

// The piano's path and the settings' piano path follow each other.
TEST(StudioWindows, PianoPathsFollowEachOther)
{
    ForgetAllSettings();
    RunStudio([](Script& script) {
        script.InMain([](Object* app) {
            Object* piano = FindWindow(app, kPianoWindowID);
            Object* settings = FindWindow(app, kSettingsWindowID);
            Object* pianoPath = FindExported(settings, 10);
            Object* soundPath = StringOf(FindByText(piano, "Sounds/Default/Fx 03.wav"));
            ASSERT_NE(soundPath, nullptr);
            SetAttrs(pianoPath, MUIA_String_Contents, "Sounds/Default/Dose 1.wav", TAG_DONE);
            EXPECT_EQ(TextOf(soundPath), "Sounds/Default/Dose 1.wav");
            SetAttrs(soundPath, MUIA_String_Contents, "Sounds/Default/Kupfer 1.wav", TAG_DONE);
            EXPECT_EQ(TextOf(pianoPath), "Sounds/Default/Kupfer 1.wav");
        });
        Quit(script);
    });
}

Object* ParentOf(Object* obj)
{
    return reinterpret_cast<Object*>(Attr(obj, MUIA_Parent));
}

// The main window's lamps by their kind, in tree order: the transport's Play and Rec
// lamps, and one lamp in each track's toggle.
struct Lamps {
    std::vector<Object*> transport;
    std::vector<Object*> tracks;
};

Lamps LampsOf(Object* window)
{
    Lamps lamps;
    for (Object* obj : Tree(window)) {
        IPTR state = 0;
        if (!GetAttr(MUIA_Lamp_State, obj, &state)) {
            continue; // not a lamp
        }
        (Attr(obj, MUIA_Lamp_Type) == MUIV_Lamp_Type_Transport ? lamps.transport : lamps.tracks)
            .push_back(obj);
    }
    return lamps;
}

// The transport buttons light and darken their lamps; each track's toggle its own.
// With no track on, Play is refused with a request and its lamp goes out again.
TEST(StudioWindows, TransportAndTrackTogglesSwitchTheirLamps)
{
    struct Step {
        const char* button; // the transport button's picture
        IPTR play, rec;     // the lamps' states afterwards
        ULONG requests;     // shown so far
    };
    // With no track on, Play and Rec are each refused with a request and put the
    // lamps out again.
    const Step steps[] = {
        {"toolbar/media-playback-start-7.png", 0, 0, 1}, {"toolbar/media-record.png", 0, 0, 2},
        {"toolbar/media-playback-stop-7.png", 0, 0, 2},  {"toolbar/media-record.png", 0, 0, 3},
        {"toolbar/media-playback-stop-7.png", 0, 0, 3},
    };
    MuiTestResetAnswers();
    for (int i = 0; i < 3; ++i) {
        MuiTestQueueAnswer("request", 0, "");
    }
    ForgetAllSettings();
    RunStudio([&](Script& script) {
        script.InMain([&](Object* app) {
            Object* main = FindWindow(app, kMainWindowID);
            const Lamps lamps = LampsOf(main);
            ASSERT_EQ(lamps.transport.size(), 2u);
            ASSERT_EQ(lamps.tracks.size(), 20u);
            for (const Step& step : steps) {
                SCOPED_TRACE(step.button);
                EXPECT_TRUE(MuiTestClick(ParentOf(FindPicture(main, step.button))));
                MuiTestProcess(app);
                EXPECT_EQ(Attr(lamps.transport[0], MUIA_Lamp_State), step.play);
                EXPECT_EQ(Attr(lamps.transport[1], MUIA_Lamp_State), step.rec);
                EXPECT_EQ(MuiTestShownCount("request"), step.requests);
            }
            for (std::size_t row : {std::size_t(0), lamps.tracks.size() - 1}) {
                SCOPED_TRACE("track " + std::to_string(row));
                Object* toggle = ParentOf(lamps.tracks[row]);
                for (IPTR selected : {TRUE, FALSE}) {
                    // The last row lies beyond the scrolled area's view: no click reaches it.
                    if (row == 0) {
                        EXPECT_TRUE(MuiTestClick(toggle));
                        MuiTestProcess(app);
                    } else {
                        SetAttrs(toggle, MUIA_Selected, selected, TAG_DONE);
                    }
                    EXPECT_EQ(Attr(toggle, MUIA_Selected), selected);
                    for (std::size_t other = 0; other < lamps.tracks.size(); ++other) {
                        EXPECT_EQ(Attr(lamps.tracks[other], MUIA_Lamp_State),
                                  other == row ? selected : 0)
                            << "lamp " << other;
                    }
                }
            }
            MuiTestChooseMenu(main, kQuitItem);
        });
    });
}

TEST(StudioWindows, MidiInformationShowsFiveEmptyGroupsWithoutDevices)
{
    ForgetAllSettings();
    usbfixture::Tree noDevices; // whatever this machine has plugged in
    RunStudio([](Script& script) {
        script.InMain([](Object* app) {
            EXPECT_TRUE(MuiTestChooseMenu(FindWindow(app, kMainWindowID), 10));
        });
        ASSERT_TRUE(
            script.WaitFor([](Object* app) { return IsOpen(FindWindow(app, kMidiInfoWindowID)); }));
        script.InMain([](Object* app) {
            Object* window = FindWindow(app, kMidiInfoWindowID);
            const auto groups =
                Members(reinterpret_cast<Object*>(Attr(window, MUIA_Window_RootObject)));
            ASSERT_EQ(groups.size(), 5u);
            const char* labels[] = {"Product", "Manufactor", "Vendor", "Class"};
            for (std::size_t g = 0; g < groups.size(); ++g) {
                const auto rows = Members(groups[g]);
                ASSERT_EQ(rows.size(), 8u) << "Midi " << g + 1;
                for (int row = 0; row < 4; ++row) {
                    EXPECT_EQ(TextOf(rows[2 * row]), labels[row]) << "Midi " << g + 1;
                    EXPECT_EQ(TextOf(rows[2 * row + 1]), "")
                        << "Midi " << g + 1 << " " << labels[row];
                }
            }
        });
        Quit(script);
    });
}

TEST(StudioWindows, PictureOfEachWindow)
{
    struct Shot {
        ULONG id;
        IPTR menuItem;
        const char* name;
    };
    const Shot shots[] = {
        {kMainWindowID, 0, "Harmorel"},     {kAboutWindowID, 1, "About"},
        {kDrumpadWindowID, 8, "Drumpad"},   {kPianoWindowID, 9, "Piano"},
        {kExportWindowID, 0, "Export"},     {kMidiInfoWindowID, 10, "Midi-Info"},
        {kSettingsWindowID, 5, "Settings"},
    };
    ForgetAllSettings();
    RunStudio([&](Script& script) {
        for (const Shot& shot : shots) {
            SCOPED_TRACE(shot.name);
            script.InMain([&](Object* app) {
                if (shot.menuItem != 0) {
                    MuiTestChooseMenu(FindWindow(app, kMainWindowID), shot.menuItem);
                } else if (shot.id == kExportWindowID) {
                    MuiTestClick(ExportToolbarButton(app));
                }
            });
            ASSERT_TRUE(
                script.WaitFor([&](Object* app) { return IsOpen(FindWindow(app, shot.id)); }));
            const fs::path file = OutputFolder() / ("studio-" + std::string(shot.name) + ".png");
            fs::remove(file);
            script.InMain([&](Object* app) {
                EXPECT_TRUE(MuiTestSaveWindowPng(FindWindow(app, shot.id), file.c_str()));
            });
            EXPECT_GT(fs::exists(file) ? fs::file_size(file) : 0, 0u) << file;
        }
        Quit(script);
    });
}

// A first start on a 1600 x 1200 screen: every window opens at a size where what it
// holds can be read. The main window's picture is saved as first-start.png.
TEST(StudioWindows, FirstStartOpensReadableWindows)
{
    constexpr LONG kScreenWidth = 1600;
    constexpr LONG kScreenHeight = 1200;
    constexpr IPTR kReadableField = 100; // pixels: a device name or a path can be read
    ForgetAllSettings();
    MuiTestSetScreenSize(kScreenWidth, kScreenHeight);
    RunStudio([&](Script& script) {
        script.InMain([&](Object* app) {
            Object* main = FindWindow(app, kMainWindowID);
            const fs::path file = OutputFolder() / "first-start.png";
            fs::remove(file);
            EXPECT_TRUE(MuiTestSaveWindowPng(main, file.c_str()));
            EXPECT_GE(Attr(main, MUIA_Window_Width), IPTR{kScreenWidth / 2});
            EXPECT_GE(Attr(main, MUIA_Window_Height), IPTR{kScreenHeight / 2});
            EXPECT_LE(Attr(main, MUIA_Window_Width), IPTR{kScreenWidth});
            EXPECT_LE(Attr(main, MUIA_Window_Height), IPTR{kScreenHeight});
            EXPECT_TRUE(MuiTestChooseMenu(main, 10)); // "Info..." of "Midi"
            EXPECT_TRUE(MuiTestChooseMenu(main, 5));  // "Program..." of "Settings"
            EXPECT_TRUE(MuiTestChooseMenu(main, 9));  // "Piano..." of "Instruments"
        });
        ASSERT_TRUE(script.WaitFor([](Object* app) {
            return IsOpen(FindWindow(app, kMidiInfoWindowID)) &&
                   IsOpen(FindWindow(app, kSettingsWindowID)) &&
                   IsOpen(FindWindow(app, kPianoWindowID));
        }));
        script.InMain([&](Object* app) {
            Object* info = FindWindow(app, kMidiInfoWindowID);
            for (Object* group :
                 Members(reinterpret_cast<Object*>(Attr(info, MUIA_Window_RootObject)))) {
                const auto rows = Members(group);
                for (std::size_t text = 1; text < rows.size(); text += 2) {
                    EXPECT_GE(Attr(rows[text], MUIA_Width), kReadableField)
                        << "a MIDI device's text";
                }
            }
            // The step arrows of a trim share its height: each a target a mouse hits.
            Object* trim = FindExported(FindWindow(app, kSettingsWindowID), 11);
            ASSERT_NE(trim, nullptr);
            EXPECT_GE(Attr(trim, MUIA_Height), IPTR{24});
            // The piano's sound path is shown whole: some 24 characters.
            Object* path =
                StringOf(FindByText(FindWindow(app, kPianoWindowID), "Sounds/Default/Fx 03.wav"));
            ASSERT_NE(path, nullptr);
            EXPECT_GE(Attr(path, MUIA_Width), IPTR{24 * 6});
        });
        Quit(script);
    });
    MuiTestSetScreenSize(0, 0);
    EXPECT_GT(fs::exists(OutputFolder() / "first-start.png")
                  ? fs::file_size(OutputFolder() / "first-start.png")
                  : 0,
              0u);
}

// A first start on a 1024 x 768 screen: every window of the studio fits it whole, the
// drum pads drawn smaller where the window they ask for is wider or higher than the
// screen. Each window's picture and one of the studio on the screen are saved as
// screen-1024x768*.png.
TEST(StudioWindows, EveryWindowFitsA1024By768ScreenAtTheFirstStart)
{
    constexpr LONG kScreenWidth = 1024;
    constexpr LONG kScreenHeight = 768;
    constexpr ULONG kSaveMusicWindowID = MAKE_ID('H', 'R', 'L', '9');
    struct Shown {
        ULONG id;
        IPTR menuItem; // 0: a toolbar button opens it
        const char* picture;
        const char* name;
    };
    const Shown windows[] = {
        {kMainWindowID, 0, nullptr, "Harmorel"},
        {kAboutWindowID, 1, nullptr, "About"},
        {kDrumpadWindowID, 8, nullptr, "Drumpad"},
        {kPianoWindowID, 9, nullptr, "Piano"},
        {kExportWindowID, 0, "toolbar/document-save-as.png", "Export"},
        {kMidiInfoWindowID, 10, nullptr, "Midi-Info"},
        {kSettingsWindowID, 5, nullptr, "Settings"},
        {kSaveMusicWindowID, 0, "toolbar/document-save-as-3.png", "Save-Music"},
    };
    ForgetAllSettings();
    MuiTestSetScreenSize(kScreenWidth, kScreenHeight);
    RunStudio([&](Script& script) {
        for (const Shown& w : windows) {
            SCOPED_TRACE(w.name);
            script.InMain([&](Object* app) {
                Object* main = FindWindow(app, kMainWindowID);
                if (w.menuItem != 0) {
                    EXPECT_TRUE(MuiTestChooseMenu(main, w.menuItem));
                } else if (w.picture != nullptr) {
                    EXPECT_TRUE(MuiTestClick(FindPicture(main, w.picture)));
                }
            });
            ASSERT_TRUE(script.WaitFor([&](Object* app) { return IsOpen(FindWindow(app, w.id)); }));
            script.InMain([&](Object* app) {
                Object* window = FindWindow(app, w.id);
                KPrintF("SIZE %s %ld x %ld at %ld,%ld\n", w.name,
                        (long)Attr(window, MUIA_Window_Width),
                        (long)Attr(window, MUIA_Window_Height),
                        (long)Attr(window, MUIA_Window_LeftEdge),
                        (long)Attr(window, MUIA_Window_TopEdge));
                EXPECT_LE(Attr(window, MUIA_Window_Width), IPTR{kScreenWidth});
                EXPECT_LE(Attr(window, MUIA_Window_Height), IPTR{kScreenHeight});
                const fs::path file =
                    OutputFolder() / ("screen-1024x768-" + std::string(w.name) + ".png");
                fs::remove(file);
                EXPECT_TRUE(MuiTestSaveWindowPng(window, file.c_str()));
                // The studio on the screen with the drum pads, its widest window, open.
                if (w.id == kDrumpadWindowID) {
                    EXPECT_TRUE(MuiTestSaveScreenPng(
                        app, (OutputFolder() / "screen-1024x768.png").c_str()));
                }
            });
        }
        Quit(script);
    });
    MuiTestSetScreenSize(0, 0);
}

} // namespace
} // namespace studiotest

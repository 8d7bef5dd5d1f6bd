// The settings window's Save, Use and "Chanel" against the stored settings: what
// survives a restart of the program and what a restart of the computer.
#include "studio_env.h"
#include "studio_objects.h"
#include "studio_run.h"

#include <dos/dos.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <muimaster/muitest.h>
#include <optional>
#include <string>
#include <support/file_size_limit.h>

namespace studiotest {
namespace {

constexpr IPTR kQuitItem = static_cast<IPTR>(-1);
constexpr IPTR kProgramSettingsItem = 5;

// One value of each kind the settings store, with its default and a changed value.
struct Setting {
    ULONG exportID;
    Tag attr;
    bool text;
    IPTR byDefault;
    IPTR changed;
};

const char* const kDefaultDrum1 = "Sounds/Default/Akkord 09.wav";
const char* const kOtherDrum1 = "Sounds/Default/Hit 09.wav";

const Setting kSettings[] = {
    {1, MUIA_String_Contents, true, reinterpret_cast<IPTR>(kDefaultDrum1),
     reinterpret_cast<IPTR>(kOtherDrum1)},
    {16, MUIA_Numeric_Value, false, 0, 7},    // end trim of drum 3
    {29, MUIA_Numeric_Value, false, 100, 42}, // master volume
    {31, MUIA_Cycle_Active, false, 0, 1},     // "Piano" for MIDI input 2
};

std::string Shown(IPTR value, bool text)
{
    return text ? std::string(reinterpret_cast<const char*>(value)) : std::to_string(value);
}

// The values as the settings window shows them after a start.
void ExpectValues(bool changed, const char* when)
{
    RunStudio([&](Script& script) {
        script.InMain([&](Object* app) {
            Object* window = FindWindow(app, kSettingsWindowID);
            for (const Setting& s : kSettings) {
                Object* control = FindExported(window, s.exportID);
                ASSERT_NE(control, nullptr) << s.exportID;
                const IPTR expected = changed ? s.changed : s.byDefault;
                const IPTR value = Attr(control, s.attr);
                EXPECT_EQ(Shown(value, s.text), Shown(expected, s.text))
                    << when << ", export identifier " << s.exportID;
            }
            MuiTestChooseMenu(FindWindow(app, kMainWindowID), kQuitItem);
        });
    });
}

// With nothing stored: every one of the 34 values at its default, and every default
// sound a file of the drawer.
TEST(StudioSettings, FirstStartShowsTheDefaults)
{
    const char* const paths[] = {
        "Sounds/Default/Akkord 09.wav",  "Sounds/Default/Dose 1.wav",
        "Sounds/Default/Elektro 09.wav", "Sounds/Default/Flanged 5.wav",
        "Sounds/Default/Fx 03.wav",      "Sounds/Default/Fx 09.wav",
        "Sounds/Default/Hit 09.wav",     "Sounds/Default/Kupfer 1.wav",
        "Sounds/Default/Fx 03.wav",      "Sounds/Default/Fx 03.wav", // drum 9, the piano
    };
    ForgetAllSettings();
    RunStudio([&](Script& script) {
        script.InMain([&](Object* app) {
            Object* window = FindWindow(app, kSettingsWindowID);
            for (ULONG id = 1; id <= 10; ++id) {
                Object* path = FindExported(window, id);
                ASSERT_NE(path, nullptr) << "export identifier " << id;
                EXPECT_EQ(TextOf(path), paths[id - 1]) << "export identifier " << id;
                EXPECT_TRUE(std::filesystem::is_regular_file(Drawer() / paths[id - 1]))
                    << paths[id - 1];
            }
            const struct {
                ULONG first, last;
                Tag attr;
                IPTR value;
                IPTR max;
            } numbers[] = {
                {11, 28, MUIA_Numeric_Value, 0, 50},    // the drums' start and end trims
                {29, 29, MUIA_Numeric_Value, 100, 100}, // master volume
                {30, 34, MUIA_Cycle_Active, 0, 0},      // MIDI modes: "Drum"
            };
            for (const auto& n : numbers) {
                for (ULONG id = n.first; id <= n.last; ++id) {
                    Object* control = FindExported(window, id);
                    ASSERT_NE(control, nullptr) << "export identifier " << id;
                    EXPECT_EQ(Attr(control, n.attr), n.value) << "export identifier " << id;
                    if (n.attr == MUIA_Numeric_Value) {
                        EXPECT_EQ(Attr(control, MUIA_Numeric_Max), n.max)
                            << "export identifier " << id;
                    }
                }
            }
            EXPECT_EQ(FindExported(window, 35), nullptr);
            MuiTestChooseMenu(FindWindow(app, kMainWindowID), kQuitItem);
        });
    });
}

// "Program..." of the main window's menu, until the settings window is open.
bool OpenSettings(Script& script)
{
    script.InMain([](Object* app) {
        EXPECT_TRUE(MuiTestChooseMenu(FindWindow(app, kMainWindowID), kProgramSettingsItem));
    });
    return script.WaitFor([](Object* app) { return IsOpen(FindWindow(app, kSettingsWindowID)); });
}

struct ButtonCase {
    const char* button;
    bool keptOverRestart;
    bool keptOverReboot;
};

TEST(StudioSettings, SaveUseAndChanelStoreForTheirTime)
{
    const ButtonCase cases[] = {
        {"Save", true, true},
        {"Use", true, false},
        {"Chanel", false, false},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.button);
        ForgetAllSettings();
        const RunResult result = RunStudio([&](Script& script) {
            ASSERT_TRUE(OpenSettings(script));
            script.InMain([&](Object* app) {
                Object* window = FindWindow(app, kSettingsWindowID);
                for (const Setting& s : kSettings) {
                    SetAttrs(FindExported(window, s.exportID), s.attr, s.changed, TAG_DONE);
                }
                EXPECT_TRUE(MuiTestClick(FindByText(window, c.button)));
            });
            EXPECT_TRUE(script.WaitFor(
                [](Object* app) { return !IsOpen(FindWindow(app, kSettingsWindowID)); }));
            ASSERT_TRUE(script.StillRunning());
            script.InMain(
                [](Object* app) { MuiTestChooseMenu(FindWindow(app, kMainWindowID), kQuitItem); });
        });
        ASSERT_TRUE(result.scriptPlayed && result.endedByItself);
        ExpectValues(c.keptOverRestart, "after a restart of the program");
        ForgetRunningSettings();
        ExpectValues(c.keptOverReboot, "after a restart of the computer");
    }
    ForgetAllSettings();
}

// Makes a settings store unwritable for as long as it lives: a folder stands in the
// place of the settings file, which the file's new copy cannot replace, also for root.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const char* assign)
        : m_file(std::filesystem::path(AssignFolder(assign)) / "Harmorel.settings")
    {
        std::filesystem::remove(m_file);
        std::filesystem::create_directories(m_file);
    }
    ~UnwritableFolder() { std::filesystem::remove(m_file); }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

private:
    std::filesystem::path m_file;
};

// Makes the settings' own folder a plain file for as long as it lives: no file can be
// made in it, also by root.
class FileForFolder {
public:
    explicit FileForFolder(const char* assign) : m_folder(AssignFolder(assign))
    {
        std::filesystem::remove_all(m_folder);
        std::ofstream(m_folder) << "not a folder";
    }
    ~FileForFolder()
    {
        std::filesystem::remove(m_folder);
        std::filesystem::create_directory(m_folder);
    }
    FileForFolder(const FileForFolder&) = delete;
    FileForFolder& operator=(const FileForFolder&) = delete;

private:
    std::filesystem::path m_folder;
};

// A store that cannot be written is said, naming the file and the reason the system
// gave, and the window stays open: the user must not leave it believing the values are
// kept. A folder in the place of the file stops root too, as do a file in the place of
// the folder and a file size limit in the place of a full disk.
TEST(StudioSettings, AStoreThatCannotBeWrittenIsSaidAndKeepsTheWindowOpen)
{
    enum Block { FolderForFile, FileForItsFolder, FullDisk };
    const struct {
        const char* button;
        const char* blocked;
        Block block;
        const char* reason;
    } cases[] = {{"Save", "ENVARC", FolderForFile, "it is not a plain file"},
                 {"Save", "ENV", FolderForFile, "it is not a plain file"},
                 {"Use", "ENV", FolderForFile, "it is not a plain file"},
                 {"Save", "ENVARC", FileForItsFolder, "a part of its path is not a folder"},
                 {"Use", "ENV", FullDisk, "no space is left on the disk"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " with " + c.blocked + ": " + c.reason);
        ForgetAllSettings();
        const std::string file = std::string(AssignFolder(c.blocked)) + "/Harmorel.settings";
        std::optional<UnwritableFolder> blocked;
        std::optional<FileForFolder> noFolder;
        if (c.block == FolderForFile) {
            blocked.emplace(c.blocked);
        } else if (c.block == FileForItsFolder) {
            noFolder.emplace(c.blocked);
        }
        MuiTestResetAnswers();
        MuiTestQueueAnswer("request", 0, nullptr);
        RunStudio([&](Script& script) {
            ASSERT_TRUE(OpenSettings(script));
            script.InMain([&](Object* app) {
                Object* button = FindByText(FindWindow(app, kSettingsWindowID), c.button);
                if (c.block != FullDisk) {
                    EXPECT_TRUE(MuiTestClick(button));
                    return;
                }
                const FileSizeLimit full(0);
                ASSERT_TRUE(full.Set());
                EXPECT_TRUE(MuiTestClick(button));
                MuiTestProcess(app);
            });
            EXPECT_TRUE(script.WaitFor([](Object*) { return MuiTestShownCount("request") > 0; }));
            ASSERT_TRUE(script.StillRunning());
            script.InMain([&](Object* app) {
                EXPECT_TRUE(IsOpen(FindWindow(app, kSettingsWindowID)));
                EXPECT_EQ(MuiTestShownCount("request"), 1u);
                char shown[2048] = {};
                EXPECT_TRUE(MuiTestLastShown("request", shown, sizeof(shown)));
                EXPECT_NE(std::string(shown).find(file + ":\n" + c.reason + "\n"),
                          std::string::npos)
                    << shown;
                MuiTestChooseMenu(FindWindow(app, kMainWindowID), kQuitItem);
            });
        });
    }
    MuiTestResetAnswers();
    ForgetAllSettings();
}

} // namespace
} // namespace studiotest

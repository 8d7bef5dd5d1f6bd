// The settings window's Save, Use and "Chanel" against the stored settings: what
// survives a restart of the program and what a restart of the computer.
#include "studio_env.h"
#include "studio_objects.h"
#include "studio_run.h"

#include <gtest/gtest.h>
#include <muimaster/muitest.h>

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
            script.InMain([](Object* app) {
                EXPECT_TRUE(
                    MuiTestChooseMenu(FindWindow(app, kMainWindowID), kProgramSettingsItem));
            });
            ASSERT_TRUE(script.WaitFor(
                [](Object* app) { return IsOpen(FindWindow(app, kSettingsWindowID)); }));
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

} // namespace
} // namespace studiotest

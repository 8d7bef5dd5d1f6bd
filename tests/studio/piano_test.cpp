// The piano as a user meets it: the default sound rendered at start-up with the
// gauge counting through the keys, keys played on the keyboard heard through the
// capture device, and a new sound typed into the path string rendered while a key
// still sounds.
#include "fxforge_rig.h"
#include "studio_env.h"
#include "studio_objects.h"
#include "studio_run.h"

#include <algorithm>
#include <audio/audio.h>
#include <chrono>
#include <classes/fxforge/fxforge.h>
#include <classes/pi/pi.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mcc/piano.h>
#include <memory>
#include <muimaster/muitest.h>
#include <sndfile.h>
#include <support/player_rig.h>
#include <support/sound_check.h>
#include <support/sound_file.h>

namespace studiotest {
namespace {

constexpr IPTR kQuitItem = static_cast<IPTR>(-1);

// Every value the piano's gauge is set to, in order, with its text.
struct GaugeLog {
    std::vector<LONG> values;
    Hook hook;
};

IPTR LogGauge(Hook* hook, APTR object, APTR message)
{
    static_cast<GaugeLog*>(hook->h_Data)
        ->values.push_back(static_cast<LONG>(*static_cast<IPTR*>(message)));
    return 0;
}

Object* PianoGauge(Object* window)
{
    for (Object* obj : Tree(window)) {
        if (Attr(obj, MUIA_Gauge_Max) == 71) {
            return obj;
        }
    }
    return nullptr;
}

// The group that holds the piano, its voices and (once the window opened) its
// keyboard; the piano is its first member.
Object* PianoGroup(Object* window)
{
    for (Object* obj : Tree(window)) {
        if (Members(obj).size() > static_cast<std::size_t>(PI_VOICES)) {
            return obj;
        }
    }
    return nullptr;
}

Object* Keyboard(Object* group)
{
    for (Object* obj : Members(group)) {
        if (Attr(obj, MUIA_Piano_Octaves) == 6) {
            return obj;
        }
    }
    return nullptr;
}

// The first track's lane of the track mixer, that track switched on.
Object* FirstTrackOn(Object* app)
{
    const MainWindowParts parts = FindMainWindowParts(app);
    if (parts.mixer == nullptr) {
        return nullptr;
    }
    SetAttrs(parts.toggles[0], MUIA_Selected, TRUE, TAG_DONE);
    return parts.lanes[0];
}

void Transport(Object* app, const char* picture)
{
    Object* main = FindWindow(app, kMainWindowID);
    EXPECT_TRUE(MuiTestClick(_parent(FindPicture(main, picture)))) << picture;
    MuiTestProcess(app);
}

TEST(StudioPiano, RendersAtStartPlaysKeysAndRendersANewSound)
{
    ForgetAllSettings();
    fxtest::Folder folder;
    const std::string tone = folder / "tone.wav";
    ASSERT_TRUE(
        testsupport::WritePcmFile(tone, soundcheck::Tone(440.0, 44100, 2, 22050), 44100, 2));
    GaugeLog gauge;
    gauge.hook.h_Entry = LogGauge;
    gauge.hook.h_Data = &gauge;
    std::unique_ptr<Capture> capture;

    RunStudio(
        [&](Script& script) {
            // The default sound was rendered before the main window opened: the gauge
            // went from 0 through every key to 71, and back to 0 (a notification
            // comes with each change).
            std::vector<LONG> expected;
            for (LONG key = 1; key < PI_RENDERED_KEYS; ++key) {
                expected.push_back(key);
            }
            expected.push_back(0);
            EXPECT_EQ(gauge.values, expected);

            script.InMain([&](Object* app) {
                Object* piano = FindWindow(app, kPianoWindowID);
                SetAttrs(piano, MUIA_Window_Open, TRUE, TAG_DONE);
                MuiTestProcess(app);
                // Segment and Search show what the piano started with.
                int shown = 0;
                for (Object* obj : Tree(piano)) {
                    const IPTR max = Attr(obj, MUIA_Numeric_Max);
                    if (max == 120 || max == 30) {
                        EXPECT_EQ(Attr(obj, MUIA_Numeric_Value),
                                  IPTR(max == 120 ? PI_DEFAULT_SEGMENT : PI_DEFAULT_SEARCH));
                        ++shown;
                    }
                }
                EXPECT_EQ(shown, 2);
                Object* group = PianoGroup(piano);
                ASSERT_NE(group, nullptr);
                Object* keyboard = Keyboard(group);
                ASSERT_NE(keyboard, nullptr) << "no keyboard in the piano's group";
                // A second opening makes no second keyboard.
                SetAttrs(piano, MUIA_Window_Open, FALSE, TAG_DONE);
                SetAttrs(piano, MUIA_Window_Open, TRUE, TAG_DONE);
                MuiTestProcess(app);
                int keyboards = 0;
                for (Object* obj : Members(group)) {
                    keyboards += Attr(obj, MUIA_Piano_Octaves) == 6 ? 1 : 0;
                }
                EXPECT_EQ(keyboards, 1);

                capture = std::make_unique<Capture>();
                // A key pressed with the mouse in the middle of the keyboard.
                ASSERT_TRUE(MuiTestPress(keyboard));
                MuiTestProcess(app);
                const char* shot = std::getenv("HARMOREL_TEST_OUTPUT");
                if (shot != nullptr) {
                    MuiTestSaveWindowPng(piano, (std::string(shot) + "/piano.png").c_str());
                }
                ASSERT_TRUE(MuiTestRelease(keyboard));
                // Notes outside the keyboard's keys and MIDI keys past the rendered
                // ones play nothing.
                DoMethod(keyboard, MUIM_Piano_Key, 200, 1);
                DoMethod(keyboard, MUIM_Piano_Key, -5, 1);
                DoMethod(Members(group)[0], MUIM_Pi_MidiKey, 150);
                DoMethod(Members(group)[0], MUIM_Pi_MidiKey, -1);
            });
            script.InMain([&](Object* app) {
                // While key 36 still sounds, a new sound typed into the path string
                // renders the keys anew.
                Object* piano = FindWindow(app, kPianoWindowID);
                Object* keyboard = Keyboard(PianoGroup(piano));
                DoMethod(keyboard, MUIM_Piano_Key, 60, 1);
                gauge.values.clear();
                Object* path = nullptr;
                for (Object* obj : Tree(piano)) {
                    if (TextOf(obj) == "Sounds/Default/Fx 03.wav") {
                        path = obj;
                    }
                }
                ASSERT_NE(path, nullptr);
                SetAttrs(path, MUIA_String_Contents, tone.c_str(), TAG_DONE);
                EXPECT_EQ(gauge.values, expected);
                DoMethod(keyboard, MUIM_Piano_Key, 84, 1);
            });
            // The keys have sounded to their ends (the longest sample is 1.4 s) before
            // the capture is closed, so no voice opens the device again after it: 2.5 s
            // of what the device renders, which a loaded machine renders late.
            const std::size_t played = capture->FramesWritten();
            EXPECT_TRUE(script.WaitFor(
                [&](Object*) {
                    return capture->FramesWritten() >= played + kAudioDeviceRate * 5 / 2;
                },
                std::chrono::seconds(30)));
            // A key played while a take runs lands in it: the take becomes a clip on
            // the first track that is on, and it is not silent.
            Object* lane = nullptr;
            script.InMain([&](Object* app) {
                lane = FirstTrackOn(app);
                ASSERT_NE(lane, nullptr);
                Transport(app, "toolbar/media-record.png");
                DoMethod(Keyboard(PianoGroup(FindWindow(app, kPianoWindowID))), MUIM_Piano_Key, 72,
                         1);
            });
            const auto recording = std::chrono::steady_clock::now();
            EXPECT_TRUE(script.WaitFor([&](Object*) {
                return std::chrono::steady_clock::now() - recording >
                       std::chrono::milliseconds(500);
            }));
            script.InMain([&](Object* app) {
                Transport(app, "toolbar/media-playback-stop-7.png");
                const std::vector<UBYTE> take = fxtest::Joined(lane);
                EXPECT_FALSE(take.empty()) << "no take";
                EXPECT_TRUE(std::any_of(take.begin(), take.end(), [](UBYTE b) { return b != 0; }))
                    << "the key is not in the take";
            });
            script.InMain([&](Object* app) {
                ASSERT_TRUE(capture->Finish());
                EXPECT_FALSE(capture->Runs().empty()) << "the keys were not heard";
                MuiTestChooseMenu(FindWindow(app, kMainWindowID), kQuitItem);
            });
        },
        [&](Object* app) {
            Object* window = FindWindow(app, kPianoWindowID);
            Object* gaugeObj = PianoGauge(window);
            ASSERT_NE(gaugeObj, nullptr);
            DoMethod(gaugeObj, MUIM_Notify, MUIA_Gauge_Current, MUIV_EveryTime, gaugeObj, 3,
                     MUIM_CallHook, &gauge.hook, MUIV_TriggerValue);
        });
}

} // namespace
} // namespace studiotest

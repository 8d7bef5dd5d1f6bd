// USB MIDI in the whole program: the devices of a fixture tree are shown in the MIDI
// information window, their MIDI inputs listen to their clusters, and a mode chosen
// in the settings window reaches its input at once.
#include "studio_env.h"
#include "studio_objects.h"
#include "studio_run.h"
#include "usb_fixture.h"

#include <audio/audio.h>
#include <camd/camd.h>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <muimaster/muitest.h>
#include <support/player_rig.h>

namespace studiotest {
namespace {

using usbfixture::MidiDevice;

constexpr IPTR kQuitItem = static_cast<IPTR>(-1);
constexpr IPTR kMidiInfoItem = 10;
constexpr ULONG kMidiMode1ExportID = 30;
constexpr ULONG kMidiMode2ExportID = 31;
constexpr LONG kPianoMode = 1;
constexpr LONG kDebugMode = 2;

std::vector<std::string> SlotTexts(Object* window, int group)
{
    const auto groups = Members(reinterpret_cast<Object*>(Attr(window, MUIA_Window_RootObject)));
    std::vector<std::string> texts;
    const auto rows = Members(groups.at(group));
    for (std::size_t row = 1; row < rows.size(); row += 2) {
        texts.push_back(TextOf(rows[row]));
    }
    return texts;
}

// A note-on put into a cluster, as the device's bridge would: channel 10, note 36,
// velocity 127 unless said otherwise.
void PutNote(const char* cluster, ULONG message = 0x99247F00)
{
    MidiNode* node = CreateMidi(TAG_DONE);
    MidiLink* link = AddMidiLink(node, MLTYPE_Sender, MLINK_Location, cluster, TAG_DONE);
    PutMidi(link, message);
    DeleteMidi(node);
}

bool DebugShows(const std::string& text)
{
    return DebugCaptureTake().find(text) != std::string::npos;
}

// Lets what was just played sound to its end (no sample is longer than two seconds),
// so that no voice opens the device again after the capture is closed; then reads
// the capture and quits. The end is counted in what the device has rendered since, as
// a loaded machine renders late: 2.5 s of it, waited for up to half a minute.
void HearAndQuit(Script& script, Capture& capture, const char* what)
{
    const std::size_t played = capture.FramesWritten();
    EXPECT_TRUE(script.WaitFor(
        [&](Object*) { return capture.FramesWritten() >= played + kAudioDeviceRate * 5 / 2; },
        std::chrono::seconds(30)));
    script.InMain([&](Object* app) {
        ASSERT_TRUE(capture.Finish());
        EXPECT_FALSE(capture.Runs().empty()) << what << " was not heard";
        MuiTestChooseMenu(FindWindow(app, kMainWindowID), kQuitItem);
    });
}

TEST(StudioMidi, TwoDevicesAreShownHeardAndTakeTheirModesFromTheSettings)
{
    ForgetAllSettings();
    usbfixture::Tree tree;
    tree.Add({"usb1", 0x1d6b, 2, "Linux Foundation", "Host", {{1, 0, 9, 0, "hub"}}});
    tree.Add(MidiDevice("1-2", "Keyboard 49", 1));
    tree.Add({"1-3",
              usbfixture::kAudioVendor,
              2,
              "Sound Maker",
              "Headset",
              {{1, 0, 1, 1, "snd-usb-audio", 2}, {1, 1, 1, 2, "snd-usb-audio"}}});
    tree.Add(MidiDevice("1-4", "Pad Controller", 3, usbfixture::kUnknownVendor));
    DebugCaptureStart();
    RunStudio([](Script& script) {
        ASSERT_TRUE(script.WaitFor([](Object*) {
            return DebugShows("Data Hander: Keyboard 49.in\n") &&
                   DebugShows("Data Hander: Pad Controller.in\n");
        }));
        script.InMain([](Object* app) {
            EXPECT_TRUE(MuiTestChooseMenu(FindWindow(app, kMainWindowID), kMidiInfoItem));
        });
        ASSERT_TRUE(
            script.WaitFor([](Object* app) { return IsOpen(FindWindow(app, kMidiInfoWindowID)); }));
        script.InMain([](Object* app) {
            Object* window = FindWindow(app, kMidiInfoWindowID);
            using Texts = std::vector<std::string>;
            EXPECT_EQ(SlotTexts(window, 0),
                      (Texts{"Keyboard 49", "Maker of Keyboard 49", usbfixture::kKnownVendorName,
                             "camdusbmidi.class"}));
            EXPECT_EQ(SlotTexts(window, 1), (Texts{"Pad Controller", "Maker of Pad Controller",
                                                   "unknown", "camdusbmidi.class"}));
            for (int group = 2; group < 5; ++group) {
                EXPECT_EQ(SlotTexts(window, group), Texts(4, "")) << "Midi " << group + 1;
            }
            // "Midi 2" to "Debug" in the settings window.
            Object* mode = FindExported(FindWindow(app, kSettingsWindowID), kMidiMode2ExportID);
            SetAttrs(mode, MUIA_Cycle_Active, kDebugMode, TAG_DONE);
        });
        PutNote("Keyboard 49.in");
        PutNote("Pad Controller.in");
        EXPECT_TRUE(script.WaitFor([](Object*) {
            return DebugShows("Pad Controller.in Message on channel 10, NoteOn    99 24 7f 00 \n");
        }));
        EXPECT_FALSE(DebugShows("Keyboard 49.in Message")) << "the first input kept drum mode";
        script.InMain(
            [](Object* app) { MuiTestChooseMenu(FindWindow(app, kMainWindowID), kQuitItem); });
    });
    DebugCaptureStop();
}

TEST(StudioMidi, AnInputInPianoModePlaysThePianosKeys)
{
    ForgetAllSettings();
    usbfixture::Tree tree;
    tree.Add(MidiDevice("1-2", "Keyboard 49", 1));
    std::unique_ptr<Capture> capture;
    DebugCaptureStart();
    RunStudio([&](Script& script) {
        ASSERT_TRUE(
            script.WaitFor([](Object*) { return DebugShows("Data Hander: Keyboard 49.in\n"); }));
        script.InMain([&](Object* app) {
            Object* mode = FindExported(FindWindow(app, kSettingsWindowID), kMidiMode1ExportID);
            SetAttrs(mode, MUIA_Cycle_Active, kPianoMode, TAG_DONE);
            capture = std::make_unique<Capture>();
        });
        // Note 57 is key 36, the sound's own pitch; the note's end plays nothing.
        PutNote("Keyboard 49.in", 0x90396400);
        PutNote("Keyboard 49.in", 0x80394000);
        EXPECT_TRUE(script.WaitFor([](Object*) { return DebugShows("PI MIDI 36\n"); }));
        HearAndQuit(script, *capture, "the key");
    });
    DebugCaptureStop();
}

TEST(StudioMidi, AnInputInDrumModeHitsThePadOfTheNote)
{
    ForgetAllSettings();
    usbfixture::Tree tree;
    tree.Add(MidiDevice("1-2", "Pad Controller", 1));
    std::unique_ptr<Capture> capture;
    DebugCaptureStart();
    RunStudio([&](Script& script) {
        ASSERT_TRUE(
            script.WaitFor([](Object*) { return DebugShows("Data Hander: Pad Controller.in\n"); }));
        script.InMain([&](Object*) { capture = std::make_unique<Capture>(); });
        // The bass drum at velocity 100 on channel 10, then its note-off.
        PutNote("Pad Controller.in", 0x99246400);
        PutNote("Pad Controller.in", 0x89244000);
        HearAndQuit(script, *capture, "the pad");
    });
    DebugCaptureStop();
}

} // namespace
} // namespace studiotest

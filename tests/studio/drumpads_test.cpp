// The drum pads in the whole program: the default sounds stand on the nine pads at
// start-up, function keys and clicks sound them, a take with hits becomes a clip with
// each hit at its tick, trims and typed paths reach their pads at once.
#include "fxforge_rig.h"
#include "studio_env.h"
#include "studio_objects.h"
#include "studio_run.h"

#include <audio/audio.h>
#include <chrono>
#include <classes/drum/drum.h>
#include <classes/fxforge/fxforge.h>
#include <classes/fxforge/fxforge_private.h>
#include <gtest/gtest.h>
#include <memory>
#include <muimaster/input.h>
#include <muimaster/muitest.h>
#include <support/pcm.h>
#include <support/player_rig.h>
#include <support/sound_check.h>
#include <support/sound_file.h>

namespace studiotest {
namespace {

constexpr IPTR kQuitItem = static_cast<IPTR>(-1);
constexpr IPTR kDrumpadItem = 8;
constexpr ULONG kTick = 17640;
constexpr int kPads = 9;
// The default sound of each pad by F-number (F1 .. F9).
const char* const kDefaults[kPads] = {"Fx 03.wav",     "Akkord 09.wav", "Fx 09.wav",
                                      "Dose 1.wav",    "Hit 09.wav",    "Elektro 09.wav",
                                      "Flanged 5.wav", "Kupfer 1.wav",  "Fx 03.wav"};
// Export identifiers of the settings: slot 5 ("Drum 5") is pad F1, slot 1 pad F2.
constexpr ULONG kPathSlot5 = 5;
constexpr ULONG kPathSlot1 = 1;
constexpr ULONG kStartSlot5 = 11 + 2 * 4;

// A file's 16-bit PCM, big-endian, as a pad holds it.
std::vector<UBYTE> Decoded(const std::string& path)
{
    return testsupport::BigEndianPcm(soundcheck::ReadSound(path).samples);
}

WORD At(const std::vector<UBYTE>& pcm, std::size_t byte)
{
    return testsupport::BigEndian16(&pcm[byte]);
}

// Whether the capture holds the first `frames` frames of `pcm` somewhere.
bool Heard(const Capture& capture, const std::vector<UBYTE>& pcm, std::size_t frames)
{
    const auto& got = capture.Samples();
    const double gain = 100 * 655.0 / 65536.0;
    std::size_t first = 0;
    while (first < frames && At(pcm, first * 4) == 0) {
        ++first; // a silent lead-in tells nothing
    }
    for (std::size_t at = 0; at + frames < capture.Frames(); ++at) {
        bool same = true;
        for (std::size_t f = first; f < frames && same; f += 7) {
            for (int c = 0; c < 2 && same; ++c) {
                same = std::abs(got[2 * (at + f) + c] - At(pcm, f * 4 + c * 2) * gain) <= 3.0;
            }
        }
        if (same) {
            return true;
        }
    }
    return false;
}

// Where a piece of `pcm` starts in `take`, or -1.
long Find(const std::vector<UBYTE>& take, const std::vector<UBYTE>& pcm)
{
    for (std::size_t at = 0; at + pcm.size() <= take.size(); at += 4) {
        if (std::equal(pcm.begin(), pcm.end(), take.begin() + at)) {
            return long(at);
        }
    }
    return -1;
}

// Where the running take's next hit lands, in bytes.
ULONG TakePosition(Object* app)
{
    Object* mixer = TrackMixer(app);
    return FxforgeInst(OCLASS(mixer), mixer)->takePosition;
}

// Waits until the take's clock has reached `bytes` (up to half a minute: a loaded
// machine may handle the ticks late, never skip them).
void WaitForTake(Script& script, ULONG bytes)
{
    EXPECT_TRUE(script.WaitFor([&](Object* app) { return TakePosition(app) >= bytes; },
                               std::chrono::seconds(30)))
        << "the take's clock stands at " << bytes;
}

TEST(StudioDrumpads, DefaultsKeysClicksTakesTrimsAndTypedPaths)
{
    ForgetAllSettings();
    fxtest::Folder folder;
    const auto a = fxtest::PatternPcm(13230, 2, 5); // 0.3 s
    const auto b = fxtest::PatternPcm(4410, 2, 6);  // 0.1 s
    ASSERT_TRUE(testsupport::WritePcmFile(folder / "a.wav", a, 44100, 2));
    ASSERT_TRUE(testsupport::WritePcmFile(folder / "b.wav", b, 44100, 2));
    std::unique_ptr<Capture> capture;
    RunStudio([&](Script& script) {
        script.InMain([&](Object* app) {
            const auto pads = DrumPads(app);
            ASSERT_NE(pads[0], nullptr) << "nine pads with their sounds";
            for (int f = 0; f < kPads; ++f) {
                EXPECT_EQ(PadSample(pads[f]),
                          Decoded((Drawer() / "Sounds/Default" / kDefaults[f]).string()))
                    << "F" << f + 1;
            }
            EXPECT_TRUE(MuiTestChooseMenu(FindWindow(app, kMainWindowID), kDrumpadItem));
        });
        ASSERT_TRUE(
            script.WaitFor([](Object* app) { return IsOpen(FindWindow(app, kDrumpadWindowID)); }));
        // F1 .. F9, one after the other, then a click on F3. F3 is photographed pressed.
        script.InMain([&](Object*) { capture = std::make_unique<Capture>(); });
        for (int f = 0; f < kPads; ++f) {
            std::size_t played = 0;
            script.InMain([&, f](Object* app) {
                played = capture->FramesWritten();
                Object* window = FindWindow(app, kDrumpadWindowID);
                EXPECT_TRUE(MuiTestRawKey(window, UWORD(0x50 + f), IEQUALIFIER_RELATIVEMOUSE));
                MuiTestProcess(app);
                if (f == 2) {
                    EXPECT_TRUE(
                        MuiTestSaveWindowPng(window, (OutputFolder() / "drumpads.png").c_str()));
                }
                EXPECT_TRUE(MuiTestRawKey(window, UWORD(0xD0 + f), IEQUALIFIER_RELATIVEMOUSE));
                MuiTestProcess(app);
            });
            // Each sound ends before the next starts, so each is heard on its own: it
            // begins, sounds its length, and is followed by silence.
            script.InMain([&, f](Object* app) {
                EXPECT_TRUE(ServeUntilSounding(app, *capture, played)) << "F" << f + 1;
                Object* pad = DrumPads(app)[f];
                const IPTR frameBytes =
                    Attr(pad, MUIA_Drum_Channels) * Attr(pad, MUIA_Drum_Bits) / 8;
                const auto length = std::chrono::milliseconds(
                    Attr(pad, MUIA_Drum_Length) / frameBytes * 1000 / Attr(pad, MUIA_Drum_Rate));
                EXPECT_TRUE(ServeRendered(app, *capture, length)) << "F" << f + 1;
                EXPECT_TRUE(ServeUntilSilent(app, *capture, played)) << "F" << f + 1;
            });
        }
        script.InMain([&](Object* app) {
            Object* window = FindWindow(app, kDrumpadWindowID);
            Object* f3 = DrumPads(app)[2];
            const std::size_t played = capture->FramesWritten();
            MuiTestMouseButton(window, _mleft(f3) + 150, _mtop(f3) + 150, SELECTDOWN);
            MuiTestMouseButton(window, _mleft(f3) + 150, _mtop(f3) + 150, SELECTUP);
            MuiTestProcess(app);
            EXPECT_TRUE(ServeUntilSilent(app, *capture, played)) << "the click on F3";
            ASSERT_TRUE(capture->Finish());
            const auto pads = DrumPads(app);
            for (int f = 0; f < kPads; ++f) {
                EXPECT_TRUE(Heard(*capture, PadSample(pads[f]), 2000)) << "F" << f + 1;
            }
            capture.reset();
        });

        // A path typed in the settings reaches its pad at once; so does a trim.
        script.InMain([&](Object* app) {
            Object* settings = FindWindow(app, kSettingsWindowID);
            SetAttrs(FindExported(settings, kPathSlot5), MUIA_String_Contents,
                     (folder / "a.wav").c_str(), TAG_DONE);
            SetAttrs(FindExported(settings, kPathSlot1), MUIA_String_Contents,
                     (folder / "b.wav").c_str(), TAG_DONE);
            const auto pads = DrumPads(app);
            EXPECT_EQ(PadSample(pads[0]), a);
            EXPECT_EQ(PadSample(pads[1]), b);
            SetAttrs(FindExported(settings, kStartSlot5), MUIA_Numeric_Value, 1, TAG_DONE);
            auto trimmed = std::vector<UBYTE>(a.begin() + 4410 * 4, a.end());
            trimmed.resize(a.size(), 0);
            EXPECT_EQ(PadSample(pads[0]), trimmed);
            SetAttrs(TrackMixer(app), MUIA_Fxforge_TrackSelected0 + 3, 1, TAG_DONE);
            DoMethod(TrackMixer(app), MUIM_Fxforge_Record);
        });
        WaitForTake(script, kTick); // the first tick
        // F1 (trimmed a) through MIDI's method, then F2 (b) by its key some ticks later.
        ULONG hitA = 0;
        script.InMain([&](Object* app) {
            DoMethod(DrumPads(app)[0], MUIM_Drum_Trigger, 127);
            hitA = TakePosition(app); // the feed brought the clock to the hit's moment
        });
        WaitForTake(script, hitA + 3 * kTick);
        script.InMain([&](Object* app) {
            Object* window = FindWindow(app, kDrumpadWindowID);
            MuiTestRawKey(window, 0x51, IEQUALIFIER_RELATIVEMOUSE);
            MuiTestProcess(app);
            DoMethod(TrackMixer(app), MUIM_Fxforge_Stop);
            const auto clips = fxtest::Clips(
                reinterpret_cast<Object**>(Attr(TrackMixer(app), MUIA_Fxforge_TrackLanes))[3]);
            ASSERT_EQ(clips.size(), 1U);
            const auto take = fxtest::ClipData(clips[0]);
            const auto pads = DrumPads(app);
            const std::vector<UBYTE> aHead(a.begin() + 4410 * 4, a.begin() + 4410 * 8);
            const long atA = Find(take, aHead);
            const long atB = Find(take, b);
            ASSERT_GE(atA, 0) << "the trimmed sample is in the take";
            ASSERT_GE(atB, 0);
            EXPECT_EQ(atA % kTick, 0) << "each hit at its tick";
            EXPECT_EQ(atB % kTick, 0);
            EXPECT_GE(atA, long(kTick));
            EXPECT_GE(atB - atA, long(3 * kTick));
            EXPECT_EQ(take.size(), atB + b.size()) << "the last hit is in the clip whole";
            MuiTestChooseMenu(FindWindow(app, kMainWindowID), kQuitItem);
        });
    });
}

} // namespace
} // namespace studiotest

// The arrangement as a user meets it: files added with "Add" and dropped on the main
// window become clips, the tracks that are on play through the capture device, and
// each clip's menu plays, stops and removes it.
#include "fxforge_rig.h"
#include "studio_env.h"
#include "studio_objects.h"
#include "studio_run.h"

#include <classes/sound/sound.h>
#include <cstring>
#include <gtest/gtest.h>
#include <mcc/lamp.h>
#include <memory>
#include <muimaster/muitest.h>
#include <sndfile.h>
#include <support/player_rig.h>
#include <support/sound_check.h>
#include <support/sound_file.h>

namespace studiotest {
namespace {

namespace fs = std::filesystem;
using fxtest::Clips;
using fxtest::Joined;

constexpr IPTR kQuitItem = static_cast<IPTR>(-1);
constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr ULONG kRate = 44100;
constexpr ULONG kPart = 13230; // 0.3 s

// The main window's parts the script works with, found as a user sees them.
using Arrangement = MainWindowParts;

void Button(const Arrangement& a, const char* picture)
{
    Object* obj = FindPicture(a.main, picture);
    // The transport buttons are the groups around their pictures.
    EXPECT_TRUE(MuiTestClick(std::strstr(picture, "media-") != nullptr ? _parent(obj) : obj))
        << picture;
    MuiTestProcess(a.app);
}

// Only the tracks listed are on, switched with their toggles as a user does.
void TracksOn(const Arrangement& a, std::initializer_list<ULONG> on)
{
    for (ULONG i = 0; i < FXFORGE_TRACKS; ++i) {
        const bool wanted = std::find(on.begin(), on.end(), i) != on.end();
        if ((Attr(a.toggles[i], MUIA_Selected) != 0) != wanted) {
            MuiTestClick(a.toggles[i]);
            MuiTestProcess(a.app);
        }
        // A row beyond the scrolled area's view is out of a click's reach.
        if ((Attr(a.toggles[i], MUIA_Selected) != 0) != wanted) {
            SetAttrs(a.toggles[i], MUIA_Selected, wanted, TAG_DONE);
        }
        EXPECT_EQ(Attr(a.toggles[i], MUIA_Selected) != 0, wanted) << "track " << i;
    }
}

void Play(const Arrangement& a)
{
    Button(a, "toolbar/media-playback-start-7.png");
}

bool LampOut(Object* app)
{
    return Attr(FindMainWindowParts(app).playLamp, MUIA_Lamp_State) == 0;
}

// Where `part` of `pcm` (frames [from, to)) sounds in the capture at `gain`: the
// offset of the capture frame that matches the part's first frame, searched near
// `near`; -1 when no place matches closely.
long Locate(const Capture& capture, const std::vector<UBYTE>& pcm, std::size_t from, std::size_t to,
            double gain, std::size_t near)
{
    const std::size_t frames = capture.Frames();
    const std::size_t first = near > 4000 ? near - 4000 : 0;
    for (std::size_t at = first; at < near + 4000 && at + (to - from) <= frames; ++at) {
        bool matches = true;
        for (std::size_t f = from; f < to && matches; f += 61) {
            for (int c = 0; c < 2 && matches; ++c) {
                const double want = SampleOf(pcm, 2, f, c) * gain;
                matches = std::abs(capture.Samples()[2 * (at + f - from) + c] - want) <= 3.0;
            }
        }
        if (matches) {
            return static_cast<long>(at);
        }
    }
    return -1;
}

std::vector<UBYTE> Silence(ULONG frames)
{
    return std::vector<UBYTE>(std::size_t{frames} * 4, 0);
}

TEST(StudioArrangement, FilesBecomeClipsAndTheTracksThatAreOnPlay)
{
    ForgetAllSettings();
    fxtest::Folder folder;
    // A sounds in the first 0.3 s, B (silent at first) in the next 0.3 s, so each
    // track can be heard on its own; C is on a track that stays off.
    const std::vector<UBYTE> a = fxtest::PatternPcm(kPart, 2, 1);
    std::vector<UBYTE> b = Silence(kPart);
    const std::vector<UBYTE> bSound = fxtest::PatternPcm(kPart, 2, 2);
    b.insert(b.end(), bSound.begin(), bSound.end());
    const std::vector<UBYTE> c = fxtest::PatternPcm(kPart, 2, 3);
    const std::vector<UBYTE> d = fxtest::PatternPcm(8 * kRate, 2, 4); // clips of 1 s
    ASSERT_TRUE(testsupport::WritePcmFile(folder / "a.wav", a, kRate, 2));
    ASSERT_TRUE(testsupport::WritePcmFile(folder / "b.wav", b, kRate, 2));
    ASSERT_TRUE(testsupport::WritePcmFile(folder / "c.wav", c, kRate, 2));
    ASSERT_TRUE(testsupport::WritePcmFile(folder / "d.wav", d, kRate, 2));
    std::unique_ptr<Capture> capture;
    std::size_t played = 0; // where the capture stood at the last play
    MuiTestResetAnswers();

    RunStudio([&](Script& script) {
        // "Add": the requester answered with a.wav; the clips go to the first track on.
        script.InMain([&](Object* app) {
            const Arrangement ar = FindMainWindowParts(app);
            TracksOn(ar, {0, 4});
            MuiTestQueueAnswer("file", 1, (folder / "a.wav").c_str());
            Button(ar, "toolbar/folder-sound.png");
            ASSERT_EQ(Clips(ar.lanes[0]).size(), 8u);
            EXPECT_TRUE(Joined(ar.lanes[0]) == a);
            EXPECT_TRUE(Clips(ar.lanes[4]).empty());
            // A drop on the main window, with track 1 first on.
            TracksOn(ar, {1, 2});
            const std::string bPath = (folder / "b.wav").string();
            const char* dropped = bPath.c_str();
            ASSERT_TRUE(MuiTestDropFiles(ar.main, &dropped, 1));
            MuiTestProcess(app);
            ASSERT_EQ(Clips(ar.lanes[1]).size(), 8u);
            EXPECT_TRUE(Joined(ar.lanes[1]) == b);
            TracksOn(ar, {2});
            MuiTestQueueAnswer("file", 1, (folder / "c.wav").c_str());
            Button(ar, "toolbar/folder-sound.png");
            TracksOn(ar, {3});
            MuiTestQueueAnswer("file", 1, (folder / "d.wav").c_str());
            Button(ar, "toolbar/folder-sound.png");
            EXPECT_EQ(Clips(ar.lanes[2]).size(), 8u);
            EXPECT_EQ(Clips(ar.lanes[3]).size(), 8u);
            EXPECT_EQ(MuiTestShownCount("request"), 0u);

            // Track 1 at half volume; both tracks on play, track 2 and 3 stay silent.
            TracksOn(ar, {0, 1});
            SetAttrs(ar.volumes[1], MUIA_Numeric_Value, 50, TAG_DONE);
            MuiTestProcess(app);
            capture.reset(); // its end sets the null device
            capture = std::make_unique<Capture>();
            played = capture->FramesWritten();
            Play(ar);
            EXPECT_EQ(Attr(ar.playLamp, MUIA_Lamp_State), 1u);
        });
        EXPECT_TRUE(script.WaitFor(LampOut));
        script.InMain([&](Object* app) {
            // The lamp went out at the first player's end: the other sounds to its end too.
            ASSERT_TRUE(ServeUntilSilent(app, *capture, played));
            ASSERT_TRUE(capture->Finish());
            const auto runs = capture->Runs();
            ASSERT_FALSE(runs.empty());
            const std::size_t start = runs.front().first;
            const double full = 100 * 655.0 / 65536.0;
            const double half = 50 * 655.0 / 65536.0;
            // Windows of 3000 frames each: long enough to tell the tracks and volumes apart.
            EXPECT_EQ(Locate(*capture, a, 0, 3000, full, start), static_cast<long>(start));
            EXPECT_GE(Locate(*capture, a, 8000, 11000, full, start + 8000), 0);
            const long bAt =
                Locate(*capture, b, kPart + 4000, kPart + 7000, half, start + kPart + 4000);
            EXPECT_GE(bAt, 0) << "track 1 is not heard at half volume";
            // Padded to the longest: the lamp went out once 0.6 s had sounded.
            EXPECT_GE(capture->Frames(), start + 2 * kPart - 1500);
            EXPECT_LE(runs.back().second, start + 2 * kPart + 1500);
        });

        // Stop stops; a load while the tracks play adds its clips and leaves the playing
        // alone.
        script.InMain([&](Object* app) {
            const Arrangement ar = FindMainWindowParts(app);
            TracksOn(ar, {3});
            capture.reset(); // its end sets the null device
            capture = std::make_unique<Capture>();
            played = capture->FramesWritten();
            Play(ar);
            TracksOn(ar, {4});
            const std::string cPath = (folder / "c.wav").string();
            const char* dropped = cPath.c_str();
            ASSERT_TRUE(MuiTestDropFiles(ar.main, &dropped, 1));
            MuiTestProcess(app);
            EXPECT_EQ(Clips(ar.lanes[4]).size(), 8u);
            EXPECT_EQ(Attr(ar.playLamp, MUIA_Lamp_State), 1u);
        });
        script.InMain([&](Object* app) {
            ASSERT_TRUE(ServeUntilSounding(app, *capture, played));
            ASSERT_TRUE(ServeRendered(app, *capture, std::chrono::milliseconds(300)));
            Button(FindMainWindowParts(app), "toolbar/media-playback-stop-7.png");
        });
        EXPECT_TRUE(script.WaitFor(LampOut));
        script.InMain([&](Object* app) {
            ASSERT_TRUE(ServeUntilSilent(app, *capture, played)) << "Stop ended the sound";
            ASSERT_TRUE(capture->Finish());
            const auto runs = capture->Runs();
            ASSERT_FALSE(runs.empty());
            EXPECT_GT(runs.back().second - runs.front().first, kRate / 10);
            EXPECT_LT(runs.back().second - runs.front().first, 2 * kRate);
        });

        // Play with no track on: the request, and the lamp goes out.
        script.InMain([&](Object* app) {
            const Arrangement ar = FindMainWindowParts(app);
            TracksOn(ar, {});
            MuiTestQueueAnswer("request", 0, "");
            Play(ar);
            EXPECT_EQ(MuiTestShownCount("request"), 1u);
            char text[200] = {};
            MuiTestLastShown("request", text, sizeof(text));
            EXPECT_STREQ(text, "You have not selected a music track!");
            EXPECT_EQ(Attr(ar.playLamp, MUIA_Lamp_State), 0u);
        });

        // A clip's own menu: "Play" sounds its eighth, "Stop" ends it, "Remove" takes it out.
        script.InMain([&](Object* app) {
            const Arrangement ar = FindMainWindowParts(app);
            capture.reset(); // its end sets the null device
            capture = std::make_unique<Capture>();
            Object* clip = Clips(ar.lanes[0])[2];
            played = capture->FramesWritten();
            EXPECT_TRUE(MuiTestChooseContextMenu(clip, 1));
            MuiTestProcess(app);
            ASSERT_TRUE(ServeUntilSilent(app, *capture, played));
            ASSERT_TRUE(capture->Finish());
            const auto runs = capture->Runs();
            ASSERT_EQ(runs.size(), 1u);
            EXPECT_EQ(runs[0].second - runs[0].first, kPart / 8);

            capture.reset(); // its end sets the null device
            capture = std::make_unique<Capture>();
            Object* longClip = Clips(ar.lanes[3])[0];
            played = capture->FramesWritten();
            EXPECT_TRUE(MuiTestChooseContextMenu(longClip, 1));
            MuiTestProcess(app);
            ASSERT_TRUE(ServeUntilSounding(app, *capture, played));
            ASSERT_TRUE(ServeRendered(app, *capture, std::chrono::milliseconds(150)));
            EXPECT_TRUE(MuiTestChooseContextMenu(longClip, 2));
            MuiTestProcess(app);
            ASSERT_TRUE(ServeUntilSilent(app, *capture, played)) << "Stop ended the sound";
            ASSERT_TRUE(capture->Finish());
            const auto stopped = capture->Runs();
            ASSERT_EQ(stopped.size(), 1u);
            EXPECT_LT(stopped[0].second - stopped[0].first, kRate / 2);

            // Removed while it plays.
            capture.reset(); // its end sets the null device
            capture = std::make_unique<Capture>();
            std::vector<Object*> left = Clips(ar.lanes[3]);
            played = capture->FramesWritten();
            EXPECT_TRUE(MuiTestChooseContextMenu(left[5], 1));
            MuiTestProcess(app);
            ASSERT_TRUE(ServeUntilSounding(app, *capture, played));
            EXPECT_TRUE(MuiTestChooseContextMenu(left[5], 3));
            MuiTestProcess(app);
            ASSERT_TRUE(ServeUntilSilent(app, *capture, played)) << "the removal ended the sound";
            ASSERT_TRUE(capture->Finish());
            const auto removed = capture->Runs();
            ASSERT_EQ(removed.size(), 1u);
            EXPECT_LT(removed[0].second - removed[0].first, kRate / 2);
            left.erase(left.begin() + 5);
            EXPECT_EQ(Clips(ar.lanes[3]), left);
            MuiTestChooseMenu(ar.main, kQuitItem);
        });
    });
    MuiTestResetAnswers();
}

// The picture: clips on three tracks, one of them selected, in a window large enough
// to show the tiles and their waveforms.
TEST(StudioArrangement, PictureOfClipsOnThreeTracks)
{
    ForgetAllSettings();
    fxtest::Folder folder;
    const double tones[] = {220.0, 440.0, 1.5};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(testsupport::WritePcmFile(
            folder / ("tone" + std::to_string(i) + ".wav"),
            soundcheck::Tone(tones[i], kRate, 2, 4 * kRate, 0.3 + 0.3 * i), kRate, 2));
    }
    MuiTestResetAnswers();
    RunStudio([&](Script& script) {
        script.InMain([&](Object* app) {
            const Arrangement ar = FindMainWindowParts(app);
            for (ULONG i = 0; i < 3; ++i) {
                TracksOn(ar, {i});
                MuiTestQueueAnswer("file", 1,
                                   (folder / ("tone" + std::to_string(i) + ".wav")).c_str());
                Button(ar, "toolbar/folder-sound.png");
                EXPECT_EQ(Clips(ar.lanes[i]).size(), 8u);
            }
            TracksOn(ar, {0, 2});
            EXPECT_TRUE(MuiTestResizeWindow(ar.main, 1000, 700));
            MuiTestProcess(app);
            EXPECT_TRUE(MuiTestClick(Clips(ar.lanes[1])[2]));
            MuiTestProcess(app);
            EXPECT_TRUE(
                MuiTestSaveWindowPng(ar.main, (OutputFolder() / "arrangement.png").c_str()));
            MuiTestChooseMenu(ar.main, kQuitItem);
        });
    });
    MuiTestResetAnswers();
    ForgetAllSettings();
}

} // namespace
} // namespace studiotest

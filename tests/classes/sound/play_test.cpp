// A clip plays its own copy from its context menu, in its own process; what sounded
// is read back from the capture backend.
#include "sound_rig.h"

#include <support/player_rig.h>
#include <support/sound_check.h>

namespace {

using namespace std::chrono_literals;

// Also the capture's rate: durations below are counted in 44100 Hz frames whatever rate the clip
// has.
constexpr ULONG kRate = 44100;
constexpr IPTR kFullLevel = 65500; // 100 % as the clip hands it to the framework
// 655 per percent, so 50 % is 32750 against 65500 for 100 %.
constexpr IPTR kHalfLevel = 50 * 655;
// These three values are the user data of the clip's context-menu entries that Choose picks.
constexpr IPTR kPlay = 1;
constexpr IPTR kStop = 2;
constexpr IPTR kRemove = 3;

class SoundPlay : public ::testing::Test {
protected:
    // One lane with one clip of `pcm`.
    void Open(const std::vector<UBYTE>& pcm, ULONG channels = 2, ULONG rate = kRate)
    {
        // The owner records what the clip asks of it; the remove test reads its removals.
        stage.owner = NewOwner();
        stage.lanes.push_back(MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, TAG_DONE));
        ClipForm form;
        form.pcm = &pcm;
        form.channels = channels;
        form.rate = rate;
        form.owner = stage.owner;
        form.lane = stage.lanes[0];
        clip = NewClip(form);
        ASSERT_NE(clip, nullptr);
        // The clip joins the lane before the lane becomes the window's contents.
        DoMethod(stage.lanes[0], OM_ADDMEMBER, clip);
        stage.window = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Soundplay", WindowContents,
                                     stage.lanes[0], TAG_DONE);
        stage.app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Soundplay", SubWindow,
                                  stage.window, TAG_DONE);
        ASSERT_NE(stage.app, nullptr);
        SetAttrs(stage.window, MUIA_Window_Open, TRUE, TAG_DONE);
        // Handles the pending events of the window's opening before the test starts.
        MuiTestProcess(stage.app);
    }
    void Choose(IPTR userData)
    {
        // A failing ASSERT returns from Choose only, not from the calling test.
        ASSERT_TRUE(MuiTestChooseContextMenu(clip, userData));
        MuiTestProcess(stage.app);
    }
    // "Play" from the menu; what it sounds is in the capture past the frame returned.
    std::size_t Play()
    {
        const std::size_t from = capture.FramesWritten();
        Choose(kPlay);
        return from;
    }
    void TearDown() override
    {
        // The stage is closed before the owner class is deleted.
        CloseStage(stage);
        DeleteOwnerClass();
    }

    Capture capture;
    Stage stage;
    Object* clip = nullptr;
};

TEST_F(SoundPlay, PlayPlaysTheWholeCopyOnceEachTimeFromItsStart)
{
    // A tenth of a second, 4410 frames.
    const auto pcm = Pattern(kRate / 10);
    Open(pcm);
    Choose(kStop); // not playing: changes nothing
    for (int play = 0; play < 2; ++play) {
        // Each play is served until it falls silent, so the two plays show as two runs.
        ASSERT_TRUE(ServeUntilSilent(stage.app, capture, Play())) << "play " << play;
    }
    ASSERT_TRUE(capture.Finish());
    const auto runs = capture.Runs();
    ASSERT_EQ(runs.size(), 2U);
    for (const auto& [first, end] : runs) {
        EXPECT_EQ(end - first, pcm.size() / 4);
        EXPECT_TRUE(SoundsAt(capture, first, pcm, kFullLevel));
    }
}

TEST_F(SoundPlay, StopEndsAPlayAtOnce)
{
    const auto pcm = Pattern(3 * kRate);
    Open(pcm);
    const std::size_t played = Play();
    ASSERT_TRUE(ServeUntilSounding(stage.app, capture, played));
    Choose(kStop);
    ASSERT_TRUE(ServeUntilSilent(stage.app, capture, played));
    ASSERT_TRUE(capture.Finish());
    const auto runs = capture.Runs();
    ASSERT_EQ(runs.size(), 1U);
    // Under half of the 132300 frames of three seconds.
    EXPECT_LT(runs[0].second - runs[0].first, pcm.size() / 4 / 2);
}

TEST_F(SoundPlay, PlayDuringAPlayStartsAgainFromTheFirstByte)
{
    const auto pcm = Pattern(kRate / 2);
    Open(pcm);
    const std::size_t played = Play();
    ASSERT_TRUE(ServeUntilSounding(stage.app, capture, played));
    // The first play sounds for 200 ms, about 8820 frames, before it is interrupted.
    ASSERT_TRUE(ServeRendered(stage.app, capture, 200ms));
    const std::size_t frames = pcm.size() / 4;
    // The second play starts after `again`, however late a loaded machine starts it, so
    // whole it sounds past nine tenths of its length from there, where the first one,
    // cut short, never reaches; the silence between the two is no end.
    const std::size_t again = Play();
    // With 22050 frames this waits for silence past again + 19845 frames.
    ASSERT_TRUE(ServeUntilSilent(stage.app, capture, again + frames - frames / 10));
    ASSERT_TRUE(capture.Finish());
    const auto runs = capture.Runs();
    ASSERT_FALSE(runs.empty());
    const std::size_t end = runs.back().second;
    std::size_t sounding = 0;
    for (const auto& [first, stop] : runs) {
        sounding += stop - first;
    }
    // The total must exceed 26460 frames: part of the cut-short first play plus the whole 22050 of
    // the second.
    EXPECT_GT(sounding, frames + frames / 5) << "the first play, cut short, then a whole one";
    ASSERT_GE(end, frames);
    EXPECT_TRUE(SoundsAt(capture, end - frames, pcm, kFullLevel)) << "the second play is whole";
}

TEST_F(SoundPlay, AVolumeSetAppliesFromTheNextPlay)
{
    const auto pcm = Pattern(kRate / 2);
    Open(pcm);
    const std::size_t played = Play();
    ASSERT_TRUE(ServeUntilSounding(stage.app, capture, played));
    // The volume is set while the first play runs.
    SetAttrs(clip, MUIA_Sound_Volume, 50, TAG_DONE);
    ASSERT_TRUE(ServeUntilSilent(stage.app, capture, played));
    // The next play takes the 50 % set during the first one.
    ASSERT_TRUE(ServeUntilSilent(stage.app, capture, Play()));
    ASSERT_TRUE(capture.Finish());
    const auto runs = capture.Runs();
    ASSERT_EQ(runs.size(), 2U);
    EXPECT_TRUE(SoundsAt(capture, runs[0].first, pcm, kFullLevel)) << "the running play keeps 100";
    EXPECT_TRUE(SoundsAt(capture, runs[1].first, pcm, kHalfLevel));
}

TEST_F(SoundPlay, AClipSoundsAtItsOwnRateAndChannels)
{
    constexpr ULONG kClipRate = 22050;
    constexpr double kTone = 441.0;
    const auto pcm = soundcheck::Tone(kTone, kClipRate, 1, kClipRate / 2);
    Open(pcm, 1, kClipRate);
    ASSERT_TRUE(ServeUntilSilent(stage.app, capture, Play()));
    ASSERT_TRUE(capture.Finish());
    const soundcheck::Sound sound = capture.AsSound();
    const auto [first, end] = soundcheck::SoundingSpan(sound);
    // Half a second at 22050 Hz must last 22050 ± 882 frames at the capture rate.
    EXPECT_NEAR(double(end - first), kRate / 2.0, kRate * 0.02) << "half a second";
    for (int channel = 0; channel < 2; ++channel) {
        const std::size_t margin = (end - first) / 10;
        EXPECT_NEAR(soundcheck::Frequency(sound.samples.data(), 2, channel, first + margin,
                                          end - margin, kRate),
                    kTone, 3.0)
            << "channel " << channel;
    }
}

TEST_F(SoundPlay, RemoveDuringAPlayEndsItAndTakesTheClipOut)
{
    const auto pcm = Pattern(3 * kRate);
    Open(pcm);
    const std::size_t played = Play();
    ASSERT_TRUE(ServeUntilSounding(stage.app, capture, played));
    Choose(kRemove);
    // Remove must hand the owner exactly one removal.
    ASSERT_EQ(Record(stage.owner).removals.size(), 1U);
    ASSERT_TRUE(ServeUntilSilent(stage.app, capture, played));
    ASSERT_TRUE(capture.Finish());
    const auto runs = capture.Runs();
    ASSERT_EQ(runs.size(), 1U);
    // The playback ended at the removal, well before half of its three seconds.
    EXPECT_LT(runs[0].second - runs[0].first, pcm.size() / 4 / 2);
}

} // namespace

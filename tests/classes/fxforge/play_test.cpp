// Playback of the tracks that are on, heard through the capture device.
#include "fxforge_rig.h"

#include <algorithm>
#include <classes/fxforge/fxforge_private.h>
#include <classes/player/player.h>
#include <classes/sound/sound.h>
#include <cmath>
#include <common/pcmconvert.h>
#include <gtest/gtest.h>
#include <mcc/lamp.h>
#include <support/player_rig.h>
#include <support/stand_in.h>

namespace fxtest {
namespace {

constexpr ULONG kRate = 44100;

LONG LampState(Object* lamp)
{
    return static_cast<LONG>(Attr(lamp, MUIA_Lamp_State));
}

void LampsOn(MixerRig& rig)
{
    SetAttrs(rig.playLamp, MUIA_Lamp_State, 1, TAG_DONE);
    SetAttrs(rig.recordLamp, MUIA_Lamp_State, 1, TAG_DONE);
}

// Play as the Play button sends it: the lamp is lit first.
void Play(MixerRig& rig)
{
    SetAttrs(rig.playLamp, MUIA_Lamp_State, 1, TAG_DONE);
    DoMethod(rig.mixer, MUIM_Fxforge_Play);
}

bool PlayEnds(MixerRig& rig)
{
    return ServeUntil(rig.app, [&] { return LampState(rig.playLamp) == 0; });
}

void Put(MixerRig& rig, ULONG track, const std::vector<UBYTE>& pcm, ULONG rate, ULONG channels)
{
    AddClip(rig.lanes[track], NewClip(rig.mixer, rig.lanes[track], pcm, rate, channels));
}

std::size_t Sounded(const Capture& capture)
{
    std::size_t frames = 0;
    for (const auto& run : capture.Runs()) {
        frames += run.second - run.first;
    }
    return frames;
}

TEST(FxforgePlay, NoTrackOnIsSaidAndPutsTheLampsOut)
{
    MixerRig rig;
    ExpectRequests();
    LampsOn(rig);
    DoMethod(rig.mixer, MUIM_Fxforge_Play);
    EXPECT_EQ(RequestsShown(), 1u);
    EXPECT_EQ(LastRequest(), "You have not selected a music track!");
    EXPECT_EQ(LampState(rig.playLamp), 0);
    EXPECT_EQ(LampState(rig.recordLamp), 0);
}

// A track sounds at its volume: the player's gain is the percent times 655 / 65536.
TEST(FxforgePlay, TrackSoundsItsClipsAtItsVolume)
{
    Capture capture;
    MixerRig rig;
    ExpectRequests();
    const std::vector<UBYTE> first = PatternPcm(2205, 2, 1);
    const std::vector<UBYTE> second = PatternPcm(2205, 2, 2);
    Put(rig, 6, first, kRate, 2);
    Put(rig, 6, second, kRate, 2);
    rig.TrackOn(6);
    SetAttrs(rig.mixer, MUIA_Fxforge_TrackVolume0 + 6, 50, TAG_DONE);
    Play(rig);
    ASSERT_TRUE(PlayEnds(rig));
    ASSERT_TRUE(capture.Finish());
    const auto runs = capture.Runs();
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].second - runs[0].first, 4410u);
    std::vector<UBYTE> joined = first;
    joined.insert(joined.end(), second.begin(), second.end());
    const double gain = 50.0 * 655.0 / 65536.0;
    for (std::size_t f = 0; f < 4410; f += 97) {
        for (int c = 0; c < 2; ++c) {
            const double want = SampleOf(joined, 2, f, c) * gain;
            EXPECT_NEAR(capture.Samples()[2 * (runs[0].first + f) + c], want, 2.0)
                << "frame " << f << " channel " << c;
        }
    }
    EXPECT_EQ(RequestsShown(), 0u) << LastRequest();
}

// The shorter track is padded with silence: the Play lamp, which the first player to
// end puts out, goes out only once the longest track has sounded.
TEST(FxforgePlay, TracksArePaddedToTheLongest)
{
    Capture capture;
    MixerRig rig;
    ExpectRequests();
    Put(rig, 0, PatternPcm(4410, 2), kRate, 2);
    Put(rig, 3, PatternPcm(11025, 2), kRate, 2);
    rig.TrackOn(0);
    rig.TrackOn(3);
    const std::size_t played = capture.FramesWritten();
    Play(rig);
    ASSERT_TRUE(PlayEnds(rig));
    // The players start one after another, in whatever order a loaded machine runs
    // them: the lamp's moment is noted, and both are let sound to their ends.
    const std::size_t lampOut = capture.FramesWritten();
    ASSERT_TRUE(ServeUntilSilent(rig.app, capture, played));
    ASSERT_TRUE(capture.Finish());
    const auto runs = capture.Runs();
    ASSERT_FALSE(runs.empty());
    // The longest track sounds whole; the shorter one inside it or, when a loaded
    // machine starts the second player late enough, after it, but never more than once.
    EXPECT_GE(Sounded(capture), 11025u);
    EXPECT_LE(Sounded(capture), 11025u + 4410u);
    EXPECT_GE(lampOut - runs[0].first, 11025u);
}

// Each track plays in its own form; a track whose clips differ is converted to the
// highest rate and the most channels among them, so every clip keeps its duration.
// The players start one after another, in whatever order and as late as a loaded
// machine runs them, and the lamp goes out when the first one ends: the first track is
// measured alone, sounded to its end, with the second one on beside it at volume 0.
TEST(FxforgePlay, EveryFormPlaysAtItsOwnSpeed)
{
    const struct {
        const char* name;
        ULONG frames; // at 44.1 kHz, what must sound on the first track
        void (*put)(MixerRig& rig);
    } cases[] = {
        {"a 22.05 kHz mono track beside a 44.1 kHz stereo one", 8820,
         [](MixerRig& rig) {
             Put(rig, 1, PatternPcm(4410, 1), 22050, 1);
             Put(rig, 2, PatternPcm(8820, 2), kRate, 2);
         }},
        {"a 44.1 kHz stereo track beside a 22.05 kHz mono one", 8820,
         [](MixerRig& rig) {
             Put(rig, 1, PatternPcm(8820, 2), kRate, 2);
             Put(rig, 2, PatternPcm(4410, 1), 22050, 1);
         }},
        {"a 22.05 kHz mono clip and a 44.1 kHz stereo clip on one track", 8820,
         [](MixerRig& rig) {
             Put(rig, 1, PatternPcm(2205, 1), 22050, 1);
             Put(rig, 1, PatternPcm(4410, 2), kRate, 2);
         }},
        {"a 44.1 kHz stereo clip and a 11.025 kHz six-channel clip on one track", 8820,
         [](MixerRig& rig) {
             Put(rig, 1, PatternPcm(4410, 2), kRate, 2);
             Put(rig, 1, PatternPcm(1103, 6), 11025, 6);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Capture capture;
        MixerRig rig;
        ExpectRequests();
        c.put(rig);
        rig.TrackOn(1);
        rig.TrackOn(2);
        SetAttrs(rig.mixer, MUIA_Fxforge_TrackVolume0 + 2, 0, TAG_DONE);
        const std::size_t played = capture.FramesWritten();
        Play(rig);
        ASSERT_TRUE(PlayEnds(rig));
        ASSERT_TRUE(ServeUntilSilent(rig.app, capture, played));
        ASSERT_TRUE(capture.Finish());
        const auto runs = capture.Runs();
        ASSERT_FALSE(runs.empty());
        const std::size_t span = runs.back().second - runs.front().first;
        // A wrong speed would be twice or half as long.
        EXPECT_NEAR(static_cast<double>(span), c.frames, c.frames * 0.1);
        EXPECT_EQ(RequestsShown(), 0u) << LastRequest();
    }
}

// A file's eight clips of 22.05 kHz, followed on their track by a clip of 44.1 kHz,
// are converted to it as one stream: the track plays one conversion of the joined
// clips, with no click where one clip ends and the next begins.
TEST(FxforgePlay, ClipsOfAnotherFormJoinWithoutASeam)
{
    MixerRig rig;
    constexpr ULONG kClipFrames = 1103;
    const std::vector<UBYTE> joined = PatternPcm(8 * kClipFrames, 2);
    const std::size_t clipBytes = kClipFrames * 4;
    for (std::size_t at = 0; at < joined.size(); at += clipBytes) {
        Put(rig, 1, std::vector<UBYTE>(joined.begin() + at, joined.begin() + at + clipBytes), 22050,
            2);
    }
    const std::vector<UBYTE> last = PatternPcm(100, 2, 7);
    Put(rig, 1, last, kRate, 2);
    rig.TrackOn(1);
    SetAttrs(rig.mixer, MUIA_Fxforge_TrackVolume0 + 1, 0, TAG_DONE);
    Play(rig);
    const SharedPcm* played = FxforgeInst(OCLASS(rig.mixer), rig.mixer)->playBuffers[1];
    ASSERT_NE(played, nullptr);
    const ULONG frames =
        static_cast<ULONG>(PcmConvertedFrames(8 * kClipFrames, {22050, 2}, {kRate, 2}));
    std::vector<UBYTE> converted(std::size_t{frames} * 4);
    ASSERT_TRUE(
        PcmConvert16(joined.data(), 8 * kClipFrames, {22050, 2}, converted.data(), {kRate, 2}));
    ASSERT_GE(played->length, converted.size() + last.size());
    EXPECT_TRUE(std::equal(converted.begin(), converted.end(), played->data));
    EXPECT_TRUE(std::equal(last.begin(), last.end(), played->data + converted.size()));
    DoMethod(rig.mixer, MUIM_Fxforge_Stop);
}

TEST(FxforgePlay, PlayWhilePlayingIsIgnoredAndStopStops)
{
    Capture capture;
    MixerRig rig;
    ExpectRequests();
    Put(rig, 0, PatternPcm(44100, 2), kRate, 2);
    rig.TrackOn(0);
    const std::size_t played = capture.FramesWritten();
    Play(rig);
    ASSERT_TRUE(ServeUntilSounding(rig.app, capture, played));
    DoMethod(rig.mixer, MUIM_Fxforge_Play);
    ASSERT_TRUE(ServeRendered(rig.app, capture, std::chrono::milliseconds(100)));
    DoMethod(rig.mixer, MUIM_Fxforge_Stop);
    ASSERT_TRUE(PlayEnds(rig));
    ASSERT_TRUE(ServeUntilSilent(rig.app, capture, played)) << "Stop ended the sound";
    ASSERT_TRUE(capture.Finish());
    const auto runs = capture.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_LT(runs[0].second - runs[0].first, 44100u / 2);
}

// Only the low 16 bits of the playing flag count: 0x10000 clears it.
TEST(FxforgePlay, PlayingFlagTakesItsLowSixteenBits)
{
    Capture capture;
    MixerRig rig;
    ExpectRequests();
    Put(rig, 0, PatternPcm(2205, 2), kRate, 2);
    rig.TrackOn(0);
    SetAttrs(rig.mixer, MUIA_Fxforge_Playing, 0x10001, TAG_DONE);
    DoMethod(rig.mixer, MUIM_Fxforge_Play);
    ASSERT_TRUE(ServeRendered(rig.app, capture, std::chrono::milliseconds(150)));
    SetAttrs(rig.mixer, MUIA_Fxforge_Playing, 0x10000, TAG_DONE);
    Play(rig);
    ASSERT_TRUE(PlayEnds(rig));
    ASSERT_TRUE(capture.Finish());
    const auto runs = capture.Runs();
    ASSERT_EQ(runs.size(), 1u);
    // Nothing sounded while the flag was set.
    EXPECT_GT(runs[0].first, 44100u / 10);
}

// After Stop, Play sounds the tracks from their start again, as often as it is pressed.
TEST(FxforgePlay, PlayAfterStopPlaysAgain)
{
    Capture capture;
    MixerRig rig;
    ExpectRequests();
    Put(rig, 0, PatternPcm(8820, 2), kRate, 2);
    rig.TrackOn(0);
    // Each play is stopped once it sounds, and the silence after it sets it apart.
    for (int time = 0; time < 3; ++time) {
        const std::size_t played = capture.FramesWritten();
        Play(rig);
        ASSERT_TRUE(ServeUntilSounding(rig.app, capture, played)) << "play " << time;
        DoMethod(rig.mixer, MUIM_Fxforge_Stop);
        SetAttrs(rig.playLamp, MUIA_Lamp_State, 0, TAG_DONE);
        ASSERT_TRUE(ServeUntilSilent(rig.app, capture, played)) << "play " << time;
    }
    Play(rig);
    ASSERT_TRUE(PlayEnds(rig));
    ASSERT_TRUE(capture.Finish());
    const auto runs = capture.Runs();
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back().second - runs.back().first, 8820u);
}

// The joins run on several threads, a clip's bytes cut in pieces among them: each
// track's buffer must still be its clips one after the other, byte for byte (clips
// of another form converted as one stream), and silence up to the longest track.
TEST(FxforgePlay, EachTrackIsItsClipsJoinedByteForByte)
{
    MixerRig rig;
    ExpectRequests();
    std::vector<UBYTE> expected[FXFORGE_TRACKS];
    auto put = [&](ULONG track, ULONG frames, ULONG rate, ULONG channels, int seed) {
        std::vector<UBYTE> pcm = PatternPcm(frames, channels, seed);
        Put(rig, track, pcm, rate, channels);
        return pcm;
    };
    auto append = [&](ULONG track, const std::vector<UBYTE>& pcm) {
        expected[track].insert(expected[track].end(), pcm.begin(), pcm.end());
    };
    // Clips of megabytes, none a whole number of pieces long.
    append(0, put(0, 400001, kRate, 2, 1));
    append(0, put(0, 300007, kRate, 2, 2));
    append(0, put(0, 350003, kRate, 2, 3));
    // Two clips of another form, converted as one stream to the track's highest rate
    // and most channels.
    const std::vector<UBYTE> mono[] = {put(4, 100001, 22050, 1, 4), put(4, 70001, 22050, 1, 5)};
    const PcmPiece run[] = {{mono[0].data(), 100001}, {mono[1].data(), 70001}};
    std::vector<UBYTE> converted(PcmConvertedFrames(170002, {22050, 1}, {kRate, 2}) * 4);
    PcmConvertPieces16(run, 2, {22050, 1}, converted.data(), {kRate, 2});
    append(4, converted);
    append(4, put(4, 500009, kRate, 2, 6));
    append(7, put(7, 10000, kRate, 2, 7)); // short: silence after it
    // In place of the track players: stand-ins that note what they are loaded with. The
    // mixer holds each buffer until its next Play.
    testsupport::StandInRules rules;
    rules.methods = {{MUIM_Player_Load, 6}};
    const ULONG on[] = {0, 4, 7, 12}; // track 12 has no clips: all silence
    Object* players[FXFORGE_TRACKS] = {};
    for (ULONG track : on) {
        players[track] = testsupport::NewStandIn(rules);
        SetAttrs(rig.mixer, FxforgeTrackPlayerTag(track), players[track], TAG_DONE);
        rig.TrackOn(track);
    }
    Play(rig);
    std::size_t longest = 0;
    for (ULONG track : on) {
        longest = std::max(longest, expected[track].size());
    }
    for (ULONG track : on) {
        SCOPED_TRACE(testing::Message() << "track " << track);
        const std::vector<testsupport::Noted>& loads = testsupport::NotedBy(players[track]);
        ASSERT_EQ(loads.size(), 1u);
        const auto* data = reinterpret_cast<const UBYTE*>(loads[0].args[0]);
        ASSERT_EQ(loads[0].args[1], longest);
        expected[track].resize(longest);
        const auto differs = std::mismatch(data, data + longest, expected[track].begin());
        EXPECT_TRUE(differs.first == data + longest)
            << "first difference at byte " << (differs.first - data);
    }
    EXPECT_EQ(RequestsShown(), 0u) << LastRequest();
    for (ULONG track : on) {
        SetAttrs(rig.mixer, FxforgeTrackPlayerTag(track), rig.players[track], TAG_DONE);
        DisposeObject(players[track]);
    }
}

// Tracks on without clips: nothing sounds, nothing breaks, the lamp goes out.
TEST(FxforgePlay, TracksWithoutClipsPlaySilence)
{
    Capture capture;
    MixerRig rig;
    ExpectRequests();
    rig.TrackOn(0);
    rig.TrackOn(19);
    Play(rig);
    ASSERT_TRUE(PlayEnds(rig));
    ASSERT_TRUE(capture.Finish());
    EXPECT_TRUE(capture.Runs().empty());
    EXPECT_EQ(RequestsShown(), 0u) << LastRequest();
}

// A track padded to the longest in its own form may outgrow a 32-bit length: Play is
// refused before anything is allocated.
TEST(FxforgePlay, JoinedTracksTooLongAreRefused)
{
    MixerRig rig;
    ExpectRequests();
    Put(rig, 0, PatternPcm(180000, 1), 1000, 1); // 3 minutes at 1 kHz
    Put(rig, 1, PatternPcm(1, 16), 384000, 16);  // padded: 69,120,000 frames of 32 bytes
    rig.TrackOn(0);
    rig.TrackOn(1);
    LampsOn(rig);
    DoMethod(rig.mixer, MUIM_Fxforge_Play);
    EXPECT_EQ(RequestsShown(), 1u);
    EXPECT_EQ(LastRequest(), "The sound file is too large to be loaded !");
    EXPECT_EQ(LampState(rig.playLamp), 0);
    EXPECT_EQ(LampState(rig.recordLamp), 0);
}

} // namespace
} // namespace fxtest

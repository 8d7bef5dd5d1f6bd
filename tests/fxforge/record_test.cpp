// Live recording: takes paced by the real 100 ms clock, fed samples where they
// land, and the clip each take becomes.
#include "fxforge_rig.h"
#include "player_rig.h"

#include <chrono>
#include <classes/fxforge/fxforge_private.h>
#include <classes/sound/sound.h>
#include <gtest/gtest.h>
#include <mcc/lamp.h>

namespace fxtest {
namespace {

constexpr ULONG kTick = 17640;
constexpr ULONG kTakeSize = 30000000;

std::vector<UBYTE> Constant(ULONG samples, WORD value)
{
    std::vector<UBYTE> pcm;
    for (ULONG i = 0; i < samples; ++i) {
        pcm.push_back(UBYTE(UWORD(value) >> 8));
        pcm.push_back(UBYTE(UWORD(value) & 0xFF));
    }
    return pcm;
}

WORD At(const std::vector<UBYTE>& pcm, std::size_t byte)
{
    return WORD((pcm[byte] << 8) | pcm[byte + 1]);
}

void Feed(MixerRig& rig, const std::vector<UBYTE>& pcm, ULONG rate = 44100, ULONG channels = 2)
{
    DoMethod(rig.mixer, MUIM_Fxforge_RecordFeed, pcm.data(), pcm.size(), rate, channels);
}

FxforgeData* Data(MixerRig& rig)
{
    return FxforgeInst(OCLASS(rig.mixer), rig.mixer);
}

// Where the next feed lands: the clock's place in the take, in bytes.
ULONG TakePosition(MixerRig& rig)
{
    return Data(rig)->takePosition;
}

// Serves the application until the take's clock has reached `position` (or no take
// runs). The clock is a 100 ms timer: on a loaded machine its ticks come late, so the
// tests wait for the place they need instead of for a stretch of wall-clock time.
bool ServeUntilPosition(MixerRig& rig, ULONG position)
{
    return ServeUntil(
        rig.app, [&] { return Data(rig)->recording == 0 || TakePosition(rig) >= position; },
        std::chrono::seconds(30));
}

// Record as the Rec button sends it, then wait for the clock's first tick, which
// comes as soon as its request sent long before has completed.
void Record(MixerRig& rig)
{
    SetAttrs(rig.recordLamp, MUIA_Lamp_State, 1, TAG_DONE);
    DoMethod(rig.mixer, MUIM_Fxforge_Record);
    EXPECT_TRUE(ServeUntilPosition(rig, kTick)) << "the clock never ticked";
}

// One more tick of the clock.
void Tick(MixerRig& rig)
{
    EXPECT_TRUE(ServeUntilPosition(rig, TakePosition(rig) + kTick)) << "the clock never ticked";
}

// The single clip a take left on a track.
std::vector<UBYTE> TakeOn(MixerRig& rig, ULONG track)
{
    const auto clips = Clips(rig.lanes[track]);
    EXPECT_EQ(clips.size(), 1U);
    return clips.empty() ? std::vector<UBYTE>{} : ClipData(clips[0]);
}

TEST(FxforgeRecord, OneTickMakesATenthOfASecondOnTheFirstTrackOn)
{
    MixerRig rig;
    rig.TrackOn(2);
    rig.TrackOn(5);
    Record(rig);
    DoMethod(rig.mixer, MUIM_Fxforge_Stop);
    const auto clips = Clips(rig.lanes[2]);
    ASSERT_EQ(clips.size(), 1U);
    EXPECT_EQ(Attr(clips[0], MUIA_Sound_Length), kTick);
    EXPECT_EQ(_mwidth(clips[0]), 10) << "100 pixels a second";
    EXPECT_EQ(Attr(clips[0], MUIA_Sound_Rate), 44100U);
    EXPECT_EQ(Attr(clips[0], MUIA_Sound_Channels), 2U);
    EXPECT_TRUE(Clips(rig.lanes[5]).empty());
}

// Each hit lands at the clock's place when it comes; the last one, fed after the
// last tick, is in the clip whole.
TEST(FxforgeRecord, HitsLandAtTheirTicksAndTheLastIsKept)
{
    MixerRig rig;
    rig.TrackOn(0);
    const auto hit = PatternPcm(3000, 2);
    Record(rig);
    const ULONG first = TakePosition(rig);
    Feed(rig, hit);
    Tick(rig);
    Tick(rig);
    const ULONG last = TakePosition(rig);
    ASSERT_GE(last, first + 2 * kTick);
    Feed(rig, hit);
    DoMethod(rig.mixer, MUIM_Fxforge_Stop);
    const auto take = TakeOn(rig, 0);
    ASSERT_EQ(take.size(), last + hit.size());
    EXPECT_TRUE(std::equal(hit.begin(), hit.end(), take.begin() + first));
    EXPECT_TRUE(std::equal(hit.begin(), hit.end(), take.begin() + last));
}

// Sums are held at the 16-bit limits; the volume scales only what is fed, so a
// second hit leaves the first as it was, and ticks change nothing already there.
TEST(FxforgeRecord, SumsSaturateAndTheVolumeScalesOnlyTheFeed)
{
    struct Case {
        const char* name;
        LONG volume;
        std::vector<WORD> feeds;
        WORD expected;
    };
    const Case cases[] = {
        {"loud pair", 100, {30000, 30000}, 32767},
        {"loud negative pair", 100, {-30000, -30000}, -32768},
        {"half once", 50, {1000}, 500},
        {"half twice", 50, {1000, 1000}, 1000},
        {"none", 0, {1000, 1000}, 0},
    };
    for (const Case& c : cases) {
        MixerRig rig;
        rig.TrackOn(0);
        SetAttrs(rig.mixer, MUIA_Fxforge_RecordVolume, c.volume, TAG_DONE);
        Record(rig);
        const ULONG at = TakePosition(rig);
        ASSERT_GT(at, 0U) << c.name;
        for (WORD value : c.feeds) {
            Feed(rig, Constant(2 * kTick, value)); // reaches over the next tick
        }
        Tick(rig);
        DoMethod(rig.mixer, MUIM_Fxforge_Stop);
        const auto take = TakeOn(rig, 0);
        ASSERT_EQ(take.size(), at + 4 * kTick) << c.name;
        EXPECT_EQ(At(take, at), c.expected) << c.name;
        EXPECT_EQ(At(take, take.size() - 2), c.expected) << c.name << ": the tick left it alone";
        EXPECT_EQ(At(take, 0), 0) << c.name;
    }
}

// A sample of another form sounds in the take as long as it sounded from the pad.
TEST(FxforgeRecord, OtherFormsAreBroughtToTheTakes)
{
    MixerRig rig;
    rig.TrackOn(0);
    Record(rig);
    const ULONG at = TakePosition(rig);
    Feed(rig, Constant(22050, 8000), 22050, 1); // one second of mono
    DoMethod(rig.mixer, MUIM_Fxforge_Stop);
    const auto take = TakeOn(rig, 0);
    EXPECT_NEAR(double(take.size()), double(at + 176400), 8.0);
    EXPECT_NEAR(At(take, at + 88200), 8000, 50) << "both channels, halfway through";
    EXPECT_NEAR(At(take, at + 88202), 8000, 50);
}

TEST(FxforgeRecord, RefusalsAndRepeats)
{
    MixerRig rig;
    ExpectRequests();
    Record(rig);
    EXPECT_EQ(LastRequest(), "You have not selected a music track !");
    EXPECT_EQ(Attr(rig.recordLamp, MUIA_Lamp_State), 0U);
    Feed(rig, Constant(100, 1000)); // no take: nothing
    rig.TrackOn(1);
    SetAttrs(rig.mixer, MUIA_Fxforge_Playing, 1, TAG_DONE);
    Record(rig);
    EXPECT_EQ(LastRequest(), "The music cannot be recorded !");
    SetAttrs(rig.mixer, MUIA_Fxforge_Playing, 0, TAG_DONE);
    const ULONG shown = RequestsShown();
    Record(rig);
    const ULONG at = TakePosition(rig);
    Feed(rig, Constant(100, 1000));
    Record(rig); // a second Rec leaves the take running
    EXPECT_EQ(RequestsShown(), shown);
    DoMethod(rig.mixer, MUIM_Fxforge_Stop);
    const auto take = TakeOn(rig, 1);
    ASSERT_GE(take.size(), at + 200);
    EXPECT_EQ(At(take, at), 1000);
    DoMethod(rig.mixer, MUIM_Fxforge_Stop); // no take: no clip
    EXPECT_EQ(Clips(rig.lanes[1]).size(), 1U);
}

// The track that is on at Stop takes the clip; with none on the take goes silently.
TEST(FxforgeRecord, TheSelectionAtStopCounts)
{
    MixerRig rig;
    rig.TrackOn(0);
    Record(rig);
    rig.TrackOn(0, false);
    rig.TrackOn(7);
    DoMethod(rig.mixer, MUIM_Fxforge_Stop);
    EXPECT_EQ(Clips(rig.lanes[7]).size(), 1U);
    EXPECT_TRUE(Clips(rig.lanes[0]).empty());
    Record(rig);
    rig.TrackOn(7, false);
    DoMethod(rig.mixer, MUIM_Fxforge_Stop);
    EXPECT_EQ(Clips(rig.lanes[7]).size(), 1U);
}

// A thousand hits on nine pads into one take: all mixed, nothing past the take.
TEST(FxforgeRecord, AFloodOfFeedsAndFeedsPastTheEnd)
{
    MixerRig rig;
    rig.TrackOn(0);
    Record(rig);
    const ULONG at = TakePosition(rig);
    const auto hit = Constant(4410 * 2, 3);
    for (int i = 0; i < 9000; ++i) {
        Feed(rig, hit);
    }
    std::vector<UBYTE> huge(kTakeSize + 1000, 0);
    huge[kTakeSize - at - 2] = 0x01; // the take's last sample
    Feed(rig, huge);
    DoMethod(rig.mixer, MUIM_Fxforge_Stop);
    const auto take = TakeOn(rig, 0);
    ASSERT_EQ(take.size(), kTakeSize) << "never past the take's size";
    EXPECT_EQ(At(take, at), 27000);
    EXPECT_EQ(At(take, kTakeSize - 2), 0x0100);
}

// Left running, a take stops by itself once full (1,701 ticks, some 170 s of the real
// clock): the clip holds the whole take, the players stop and both lamps go out.
TEST(FxforgeRecord, ATakeLeftRunningStopsWhenFull)
{
    MixerRig rig;
    rig.TrackOn(0);
    SetAttrs(rig.playLamp, MUIA_Lamp_State, 1, TAG_DONE);
    Record(rig);
    ASSERT_TRUE(ServeUntil(
        rig.app, [&] { return !Clips(rig.lanes[0]).empty(); }, std::chrono::seconds(240)));
    const auto clips = Clips(rig.lanes[0]);
    ASSERT_EQ(clips.size(), 1U);
    EXPECT_EQ(Attr(clips[0], MUIA_Sound_Length), kTakeSize);
    EXPECT_EQ(_mwidth(clips[0]), 17006) << "170.068 s at 100 pixels a second";
    EXPECT_EQ(Attr(rig.playLamp, MUIA_Lamp_State), 0U);
    EXPECT_EQ(Attr(rig.recordLamp, MUIA_Lamp_State), 0U);
    Feed(rig, Constant(100, 1000)); // the take is gone: nothing
    EXPECT_EQ(Clips(rig.lanes[0]).size(), 1U);
}

} // namespace
} // namespace fxtest

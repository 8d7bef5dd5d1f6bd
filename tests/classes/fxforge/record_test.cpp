// Live recording: takes paced by the 100 ms clock, which the tests drive on the
// timer's clock instead of waiting for it; fed samples where they land, and the clip
// each take becomes.
#include "fxforge_rig.h"

#include <chrono>
#include <classes/fxforge/fxforge_private.h>
#include <classes/sound/sound.h>
#include <gtest/gtest.h>
#include <mcc/lamp.h>
#include <muimaster/muitest.h>
#include <support/pcm.h>
#include <support/player_rig.h>
#include <timer/timertest.h>

namespace fxtest {
namespace {

constexpr ULONG kTick = 17640;
constexpr ULONG kTickMicros = 100000;
constexpr ULONG kTakeSize = 30000000;
constexpr ULONG kBytesPerSecond = 176400;

std::vector<UBYTE> Constant(ULONG samples, WORD value)
{
    return testsupport::BigEndianPcm(std::vector<std::int16_t>(samples, value));
}

WORD At(const std::vector<UBYTE>& pcm, std::size_t byte)
{
    return testsupport::BigEndian16(&pcm[byte]);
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

// A mixer whose takes run on a timer's clock that the test moves: each test runs its
// take in no time, and every tick comes exactly when the test says.
struct ClockedRig : MixerRig {
    ClockedRig() { TimerTestHoldClock(); }
    ~ClockedRig() { TimerTestReleaseClock(); }

    // Rec as the Rec button sends it; the take's time starts here.
    void Record()
    {
        SetAttrs(recordLamp, MUIA_Lamp_State, 1, TAG_DONE);
        DoMethod(mixer, MUIM_Fxforge_Record);
        elapsed = 0;
    }
    // Moves the clock on, feeding nothing; when a tick falls due, serves the
    // application until the mixer has taken it (or the take has ended). FALSE when it
    // never does.
    [[nodiscard]] bool Advance(ULONG micros)
    {
        const ULONG before = elapsed / kTickMicros;
        elapsed += micros;
        TimerTestAdvance(micros);
        if (elapsed / kTickMicros == before) {
            return true;
        }
        const ULONG place = std::min<ULONG>(elapsed / kTickMicros * kTick, kTakeSize + kTick);
        return ServeUntil(
            app, [&] { return Data(*this)->recording == 0 || TakePosition(*this) >= place; },
            std::chrono::seconds(30));
    }
    [[nodiscard]] bool Tick() { return Advance(kTickMicros); }

    ULONG elapsed = 0; // microseconds since Rec
};

// The single clip a take left on a track.
std::vector<UBYTE> TakeOn(MixerRig& rig, ULONG track)
{
    const auto clips = Clips(rig.lanes[track]);
    EXPECT_EQ(clips.size(), 1U);
    return clips.empty() ? std::vector<UBYTE>{} : ClipData(clips[0]);
}

TEST(FxforgeRecord, OneTickMakesATenthOfASecondOnTheFirstTrackOn)
{
    ClockedRig rig;
    rig.TrackOn(2);
    rig.TrackOn(5);
    rig.Record();
    ASSERT_TRUE(rig.Tick());
    DoMethod(rig.mixer, MUIM_Fxforge_Stop);
    const auto clips = Clips(rig.lanes[2]);
    ASSERT_EQ(clips.size(), 1U);
    EXPECT_EQ(Attr(clips[0], MUIA_Sound_Length), kTick);
    EXPECT_EQ(_mwidth(clips[0]), 10) << "100 pixels a second";
    EXPECT_EQ(Attr(clips[0], MUIA_Sound_Rate), 44100U);
    EXPECT_EQ(Attr(clips[0], MUIA_Sound_Channels), 2U);
    EXPECT_TRUE(Clips(rig.lanes[5]).empty());
}

// A hit lands at the last tick at or before the moment it was played, never later,
// whether or not that tick has been handled yet; the take ends at Stop's tick.
TEST(FxforgeRecord, HitsLandAtTheLastTickBeforeTheirMoment)
{
    ClockedRig rig;
    rig.TrackOn(0);
    const struct {
        ULONG played; // microseconds after Rec
        ULONG lands;  // byte of the take
        WORD value;
    } hits[] = {
        {0, 0, 1000},
        {40000, 0, 2000}, // before the first tick: at the start, with the first hit
        {1040000, kBytesPerSecond, 3000},
        {2150000, 2 * kBytesPerSecond + kTick, 4000},
        {3260000, 3 * kBytesPerSecond + 2 * kTick, 5000},
    };
    const auto hit = Constant(400, 0);
    rig.Record();
    for (const auto& h : hits) {
        TimerTestAdvance(h.played - rig.elapsed); // the feed comes before the tick is handled
        rig.elapsed = h.played;
        Feed(rig, Constant(400, h.value));
    }
    TimerTestAdvance(240000); // Stop at 3.5 s, its tick not handled yet
    DoMethod(rig.mixer, MUIM_Fxforge_Stop);
    const auto take = TakeOn(rig, 0);
    ASSERT_EQ(take.size(), 35 * kTick);
    EXPECT_EQ(At(take, 0), 3000) << "the first two hits add up";
    EXPECT_EQ(At(take, 798), 3000);
    EXPECT_EQ(At(take, 800), 0);
    for (const auto& h : hits) {
        if (h.lands > 0) {
            EXPECT_EQ(At(take, h.lands - 2), 0) << "played at " << h.played << " us";
            EXPECT_EQ(At(take, h.lands), h.value) << "played at " << h.played << " us";
            EXPECT_EQ(At(take, h.lands + 798), h.value) << "played at " << h.played << " us";
        }
    }
}

// The take keeps the timer's time when its ticks are handled late: its place is the
// time since Rec, not the number of ticks handled, so it never falls behind the
// tracks it is recorded over. A hit fed after the last tick is in the clip whole.
TEST(FxforgeRecord, ATakeKeepsTimeWhenItsTicksComeLate)
{
    ClockedRig rig;
    rig.TrackOn(0);
    rig.Record();
    for (int late = 0; late < 40; ++late) {
        ASSERT_TRUE(rig.Advance(kTickMicros + 30000));
        ASSERT_EQ(TakePosition(rig), rig.elapsed / kTickMicros * kTick) << "after " << rig.elapsed;
    }
    const ULONG last = TakePosition(rig);
    const auto hit = PatternPcm(3000, 2);
    Feed(rig, hit);
    DoMethod(rig.mixer, MUIM_Fxforge_Stop);
    const auto take = TakeOn(rig, 0);
    ASSERT_EQ(take.size(), last + hit.size());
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
        ClockedRig rig;
        rig.TrackOn(0);
        SetAttrs(rig.mixer, MUIA_Fxforge_RecordVolume, c.volume, TAG_DONE);
        rig.Record();
        ASSERT_TRUE(rig.Tick());
        const ULONG at = TakePosition(rig);
        ASSERT_EQ(at, kTick) << c.name;
        for (WORD value : c.feeds) {
            Feed(rig, Constant(2 * kTick, value)); // reaches over the next tick
        }
        ASSERT_TRUE(rig.Tick());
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
    ClockedRig rig;
    rig.TrackOn(0);
    rig.Record();
    const ULONG at = TakePosition(rig);
    Feed(rig, Constant(22050, 8000), 22050, 1); // one second of mono
    DoMethod(rig.mixer, MUIM_Fxforge_Stop);
    const auto take = TakeOn(rig, 0);
    EXPECT_NEAR(double(take.size()), double(at + 176400), 8.0);
    EXPECT_NEAR(At(take, at + 88200), 8000, 50) << "both channels, halfway through";
    EXPECT_NEAR(At(take, at + 88202), 8000, 50);
}

// A sample of another form is converted once a take and known again by its bytes, not
// by its address: fed again it lands as before; changed in place, as a piano renders
// its keys anew into the same memory, it lands as it is now. More samples than the
// take keeps copies of still all land.
TEST(FxforgeRecord, ASampleOfAnotherFormIsKnownAgainByItsBytes)
{
    ClockedRig rig;
    rig.TrackOn(0);
    rig.Record();
    std::vector<UBYTE> hit = Constant(2205, 8000); // 0.1 s of 22050 Hz mono
    Feed(rig, hit, 22050, 1);
    ASSERT_TRUE(rig.Tick());
    Feed(rig, hit, 22050, 1);
    ASSERT_TRUE(rig.Tick());
    const std::vector<UBYTE> changed = Constant(2205, -8000);
    std::copy(changed.begin(), changed.end(), hit.begin());
    Feed(rig, hit, 22050, 1);
    ASSERT_TRUE(rig.Tick());
    for (ULONG i = 0; i < 300; ++i) {
        Feed(rig, Constant(100 + i, 10), 22050 + i, 1);
    }
    DoMethod(rig.mixer, MUIM_Fxforge_Stop);
    const auto take = TakeOn(rig, 0);
    ASSERT_GT(take.size(), 3 * kTick + 400);
    EXPECT_NEAR(At(take, 4000), 8000, 50);
    EXPECT_NEAR(At(take, kTick + 4000), 8000, 50);
    EXPECT_NEAR(At(take, 2 * kTick + 4000), -8000, 50) << "the sample as it is now";
    EXPECT_NEAR(At(take, 3 * kTick + 200), 3000, 50) << "three hundred samples, each once";
}

TEST(FxforgeRecord, RefusalsAndRepeats)
{
    ClockedRig rig;
    ExpectRequests();
    rig.Record();
    EXPECT_EQ(LastRequest(), "You have not selected a music track !");
    EXPECT_EQ(Attr(rig.recordLamp, MUIA_Lamp_State), 0U);
    Feed(rig, Constant(100, 1000)); // no take: nothing
    rig.TrackOn(1);
    SetAttrs(rig.mixer, MUIA_Fxforge_Playing, 1, TAG_DONE);
    rig.Record();
    EXPECT_EQ(LastRequest(), "The music cannot be recorded !");
    SetAttrs(rig.mixer, MUIA_Fxforge_Playing, 0, TAG_DONE);
    const ULONG shown = RequestsShown();
    rig.Record();
    const ULONG at = TakePosition(rig);
    Feed(rig, Constant(100, 1000));
    rig.Record(); // a second Rec leaves the take running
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
    ClockedRig rig;
    rig.TrackOn(0);
    rig.Record();
    ASSERT_TRUE(rig.Tick());
    rig.TrackOn(0, false);
    rig.TrackOn(7);
    DoMethod(rig.mixer, MUIM_Fxforge_Stop);
    EXPECT_EQ(Clips(rig.lanes[7]).size(), 1U);
    EXPECT_TRUE(Clips(rig.lanes[0]).empty());
    rig.Record();
    ASSERT_TRUE(rig.Tick());
    rig.TrackOn(7, false);
    DoMethod(rig.mixer, MUIM_Fxforge_Stop);
    EXPECT_EQ(Clips(rig.lanes[7]).size(), 1U);
}

// A thousand hits on nine pads into one take: all mixed, nothing past the take.
TEST(FxforgeRecord, AFloodOfFeedsAndFeedsPastTheEnd)
{
    ClockedRig rig;
    rig.TrackOn(0);
    rig.Record();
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

// Left running, a take stops by itself once full, at its 1,701st tick (170.1 s of the
// timer's clock): the clip holds the whole take, the players stop and both lamps go
// out.
TEST(FxforgeRecord, ATakeLeftRunningStopsWhenFull)
{
    ClockedRig rig;
    rig.TrackOn(0);
    SetAttrs(rig.playLamp, MUIA_Lamp_State, 1, TAG_DONE);
    rig.Record();
    for (int second = 0; second < 170; ++second) {
        ASSERT_TRUE(rig.Advance(1000000));
    }
    EXPECT_EQ(TakePosition(rig), 1700 * kTick);
    EXPECT_TRUE(Clips(rig.lanes[0]).empty()) << "a take of 170 s still runs";
    ASSERT_TRUE(rig.Tick());
    const auto clips = Clips(rig.lanes[0]);
    ASSERT_EQ(clips.size(), 1U);
    EXPECT_EQ(Attr(clips[0], MUIA_Sound_Length), kTakeSize);
    EXPECT_EQ(_mwidth(clips[0]), 17006) << "170.068 s at 100 pixels a second";
    EXPECT_EQ(Attr(rig.playLamp, MUIA_Lamp_State), 0U);
    EXPECT_EQ(Attr(rig.recordLamp, MUIA_Lamp_State), 0U);
    Feed(rig, Constant(100, 1000)); // the take is gone: nothing
    EXPECT_EQ(Clips(rig.lanes[0]).size(), 1U);
}

// A mixer disposed while its take runs takes its clock's input handler out of the
// application it was added to, although the mixer is out of the application's tree
// by then: the application never walks into the freed record.
TEST(FxforgeRecord, DisposingARecordingMixerTakesItsClockAway)
{
    ClockedRig rig;
    rig.TrackOn(0);
    const ULONG idle = MuiTestInputHandlers(rig.app);
    rig.Record();
    ASSERT_TRUE(rig.Tick());
    ASSERT_EQ(MuiTestInputHandlers(rig.app), idle + 1);
    Object* group = _parent(rig.mixer);
    DoMethod(group, OM_REMMEMBER, rig.mixer);
    MUI_DisposeObject(rig.mixer);
    rig.mixer = nullptr;
    EXPECT_EQ(MuiTestInputHandlers(rig.app), idle);
    TimerTestAdvance(kTickMicros);
    rig.Serve();
}

} // namespace
} // namespace fxtest

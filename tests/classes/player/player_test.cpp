// player.mcc through MUI, with what sounded read back from the capture backend.
#include <cmath>
#include <common/sharedpcm.h>
#include <reggae/reggae.h>
#include <support/player_rig.h>
#include <support/sound_check.h>

namespace {

using namespace std::chrono_literals;

constexpr ULONG kRate = 44100;
constexpr IPTR kFullLevel = 65500; // 100 % as the player hands it to the framework
constexpr IPTR kHalfLevel = 50 * 655;

// Each test builds its rig with Make, and TearDown disposes rig.app. Tests that dispose the
// application themselves set rig.app to null afterwards, so TearDown is handed null rather than an
// object already disposed.
class Player : public ::testing::Test {
protected:
    // Builds `players` players through MakePlayerRig, with `tags` handed to it when given. A
    // failing ASSERT here returns from Make only, not from the test that called it.
    void Make(int players, TagItem* tags = nullptr)
    {
        // The volume test passes MUIA_Player_Volume here, so tags given to Make act as creation
        // attributes.
        rig = MakePlayerRig(players, tags);
        ASSERT_NE(rig.app, nullptr);
        for (Object* player : rig.players) {
            ASSERT_NE(player, nullptr);
        }
    }
    void TearDown() override { MUI_DisposeObject(rig.app); }

    // Serves the application until the watch holds at least `count` lamp sets and returns what
    // ServeUntil answers. The count covers the whole test, so a caller waiting for the second
    // playback's end passes 2, not 1.
    bool LampSetsReach(std::size_t count)
    {
        return ServeUntil(rig.app, [&] { return rig.watch->sets.size() >= count; });
    }
    // Every recorded set must switch the lamp off (value 0) and must come from the task running
    // the test, which FindTask(nullptr) names.
    void ExpectLampOffInMainTask()
    {
        for (const LampSet& set : rig.watch->sets) {
            EXPECT_EQ(set.value, 0U);
            EXPECT_EQ(set.task, FindTask(nullptr)) << "the lamp is set in the main task only";
        }
    }

    // Declared before rig, so it is constructed before the rig and destroyed after it.
    Capture capture;
    PlayerRig rig;
};

TEST_F(Player, AnswersVersionOneRevisionZero)
{
    Make(1);
    IPTR version = 99;
    IPTR revision = 99;
    // Both values start at 99, so a GetAttr that leaves its storage untouched fails the checks
    // below.
    GetAttr(MUIA_Version, rig.players[0], &version);
    GetAttr(MUIA_Revision, rig.players[0], &revision);
    EXPECT_EQ(version, 1U);
    EXPECT_EQ(revision, 0U);
}

TEST_F(Player, OneLoadPlaysTheWholeBufferFromItsStartEachTime)
{
    Make(1);
    Object* player = rig.players[0];
    // With 2 channels of 16 bits a frame is 4 bytes, so pcm.size() / 4 is the buffer's length in
    // frames throughout these tests.
    const auto pcm = Pattern(4410);
    Load(player, pcm, kRate, 2, rig.lamp);
    DoMethod(player, MUIM_Player_Stop); // not playing: changes nothing
    DoMethod(player, MUIM_Player_Play);
    ASSERT_TRUE(LampSetsReach(1)) << "the end of the data switches the lamp off";
    // Renders 50 ms of silence so that the capture shows the two plays as two separate runs.
    ASSERT_TRUE(ServeRendered(rig.app, capture, 50ms)) << "a gap between the two plays";
    DoMethod(player, MUIM_Player_Play);
    // The second lamp set marks the end of the second play of the same load.
    ASSERT_TRUE(LampSetsReach(2));
    ExpectLampOffInMainTask();

    ASSERT_TRUE(capture.Finish());
    // Each run is a [first, end) pair of capture frames that sounded, so second minus first is its
    // length in frames.
    const auto runs = capture.Runs();
    ASSERT_EQ(runs.size(), 2U);
    for (std::size_t play = 0; play < runs.size(); ++play) {
        // A length of exactly the buffer's frames shows the play was neither cut short nor
        // repeated.
        EXPECT_EQ(runs[play].second - runs[play].first, pcm.size() / 4) << "play " << play;
        EXPECT_TRUE(SoundsAt(capture, runs[play].first, pcm, kFullLevel)) << "play " << play;
    }
}

TEST_F(Player, VolumeAppliesFromTheNextLoadOnAndNotAtCreation)
{
    // The creation volume is 30 %, and line-free of effect: the first run must still come out at
    // full level.
    TagItem tags[] = {{MUIA_Player_Volume, 30}, {TAG_DONE, 0}};
    Make(1, tags);
    Object* player = rig.players[0];
    const auto pcm = Pattern(4410);
    Load(player, pcm, kRate, 2, rig.lamp);
    SetAttrs(player, MUIA_Player_Volume, 50, TAG_DONE);
    DoMethod(player, MUIM_Player_Play);
    ASSERT_TRUE(LampSetsReach(1));
    ASSERT_TRUE(ServeRendered(rig.app, capture, 50ms));
    // This second load takes the 50 % set after the first load, so the second run sounds at
    // kHalfLevel.
    Load(player, pcm, kRate, 2, rig.lamp);
    DoMethod(player, MUIM_Player_Play);
    ASSERT_TRUE(LampSetsReach(2));

    ASSERT_TRUE(capture.Finish());
    const auto runs = capture.Runs();
    ASSERT_EQ(runs.size(), 2U);
    EXPECT_TRUE(SoundsAt(capture, runs[0].first, pcm, kFullLevel))
        << "neither the creation's volume nor one set after the load applies";
    EXPECT_TRUE(SoundsAt(capture, runs[1].first, pcm, kHalfLevel)) << "the next load takes 50 %";
}

TEST_F(Player, AVolumeOutsideZeroToHundredIsTakenAtTheNearerEnd)
{
    Make(1);
    Object* player = rig.players[0];
    const auto pcm = Pattern(4410);
    // -5 must be taken as 0 % and 250 as 100 %.
    for (LONG volume : {-5, 250}) {
        SetAttrs(player, MUIA_Player_Volume, volume, TAG_DONE);
        Load(player, pcm, kRate, 2, rig.lamp);
        DoMethod(player, MUIM_Player_Play);
        // Waiting for one more set than are recorded makes each pass wait for its own play's end.
        // The silent -5 play also switches the lamp off.
        ASSERT_TRUE(LampSetsReach(rig.watch->sets.size() + 1)) << "volume " << volume;
        ASSERT_TRUE(ServeRendered(rig.app, capture, 50ms));
    }
    ASSERT_TRUE(capture.Finish());
    const auto runs = capture.Runs();
    // Only the 250 pass leaves a run, because the play at 0 % sounds no frames.
    ASSERT_EQ(runs.size(), 1U) << "-5 % is silence";
    EXPECT_TRUE(SoundsAt(capture, runs[0].first, pcm, kFullLevel)) << "250 % is 100 %";
}

TEST_F(Player, StopEndsThePlaybackAndTheLampGoesOffInTheMainTask)
{
    Make(1);
    // Three seconds, long enough that the stop comes well before the end.
    const auto pcm = Pattern(3 * kRate);
    Load(rig.players[0], pcm, kRate, 2, rig.lamp);
    // Frames written before the play; ServeUntilSounding waits for sound after this point.
    const std::size_t played = capture.FramesWritten();
    DoMethod(rig.players[0], MUIM_Player_Play);
    ASSERT_TRUE(ServeUntilSounding(rig.app, capture, played));
    ASSERT_TRUE(ServeRendered(rig.app, capture, 300ms));
    // After 300 ms of sound no set is recorded yet, so only the end or a stop switches the lamp
    // off.
    EXPECT_TRUE(rig.watch->sets.empty()) << "still playing";
    DoMethod(rig.players[0], MUIM_Player_Stop);
    ASSERT_TRUE(LampSetsReach(1));
    ExpectLampOffInMainTask();

    ASSERT_TRUE(capture.Finish());
    const auto runs = capture.Runs();
    ASSERT_EQ(runs.size(), 1U);
    // At 44100 Hz the buffer is 132300 frames, so the bound is 110250 frames, half a second short
    // of the whole.
    EXPECT_LT(runs[0].second - runs[0].first, pcm.size() / 4 * 5 / 6) << "the sound stopped early";
}

TEST_F(Player, PlayBeforeAnyLoadSoundsNothingAndPushesNothing)
{
    Make(1);
    DoMethod(rig.players[0], MUIM_Player_Play);
    ASSERT_TRUE(ServeRendered(rig.app, capture, 300ms));
    EXPECT_TRUE(rig.watch->sets.empty());
    ASSERT_TRUE(capture.Finish());
    EXPECT_TRUE(capture.Runs().empty());
}

TEST_F(Player, AFailedLoadReportsTheStreamErrorPlaysNothingAndTheLampStillGoesOff)
{
    // noData hands the load a null buffer, and bits gives the sample width passed to it. error is
    // the stream error whose text the load must print.
    struct Case {
        const char* name;
        bool noData;
        ULONG bits;
        LONG error;
    };
    const Case cases[] = {
        {"the stream cannot be made", true, 16, RGERR_MISSING_ARGUMENT},
        {"the filter cannot be made", false, 12, RGERR_UNSUPPORTED_AUDIO},
    };
    Make(1);
    const auto pcm = Pattern(4410);
    std::size_t sets = 0;
    for (const Case& c : cases) {
        DebugCaptureStart();
        // The debug output is captured around this call only, so `printed` holds exactly what the
        // failed load wrote.
        DoMethod(rig.players[0], MUIM_Player_Load, c.noData ? nullptr : pcm.data(), pcm.size(),
                 kRate, 2, c.bits, rig.lamp);
        const std::string printed = DebugCaptureTake();
        DebugCaptureStop();
        // The whole printed line must be the fixed prefix, the stream library's text for the
        // error, and a newline.
        EXPECT_EQ(printed, std::string("Stream - Fehler: ") + ReggaeErrorText(c.error) + "\n")
            << c.name;
        DoMethod(rig.players[0], MUIM_Player_Play);
        // A play after a failed load sounds nothing yet still switches the lamp off. The count is
        // cumulative, so the second case waits for 2.
        EXPECT_TRUE(LampSetsReach(++sets)) << c.name;
    }
    ExpectLampOffInMainTask();
    ASSERT_TRUE(capture.Finish());
    EXPECT_TRUE(capture.Runs().empty());
}

TEST_F(Player, ALoadDuringAPlayLeavesThatPlaybackItsWholeSource)
{
    Make(1);
    Object* player = rig.players[0];
    // Half a second, then a tenth of a second.
    const auto first = Pattern(kRate / 2);
    const auto second = Pattern(kRate / 10);
    Load(player, first, kRate, 2, rig.lamp);
    const std::size_t played = capture.FramesWritten();
    DoMethod(player, MUIM_Player_Play);
    // Waiting until sound has started ensures the next load lands during the play.
    ASSERT_TRUE(ServeUntilSounding(rig.app, capture, played)) << "the load comes during the play";
    Load(player, second, kRate, 2, rig.lamp);
    // This first set is the end of the first playback, which kept its whole source despite the
    // load.
    ASSERT_TRUE(LampSetsReach(1));
    ASSERT_TRUE(ServeRendered(rig.app, capture, 50ms));
    DoMethod(player, MUIM_Player_Play);
    ASSERT_TRUE(LampSetsReach(2));

    ASSERT_TRUE(capture.Finish());
    const auto runs = capture.Runs();
    ASSERT_EQ(runs.size(), 2U);
    EXPECT_EQ(runs[0].second - runs[0].first, first.size() / 4) << "the first load played whole";
    EXPECT_TRUE(SoundsAt(capture, runs[0].first, first, kFullLevel));
    EXPECT_EQ(runs[1].second - runs[1].first, second.size() / 4) << "then the second";
    EXPECT_TRUE(SoundsAt(capture, runs[1].first, second, kFullLevel));
}

// A play while the player still plays ends that playback and sounds the buffer again
// from its first byte; so does a play right after a stop, before the stopped body
// has ended. The lamp goes off once, at the end of the last playback.
TEST_F(Player, APlayWhilePlayingStartsAgainFromTheStart)
{
    // Half a second is 22050 frames.
    const auto pcm = Pattern(kRate / 2);
    const std::size_t frames = pcm.size() / 4;
    // Each pass builds its own rig and capture, and disposes the application before the next pass.
    for (bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "play right after a stop" : "play while playing");
        Capture local;
        Make(1);
        Object* player = rig.players[0];
        Load(player, pcm, kRate, 2, rig.lamp);
        const std::size_t played = local.FramesWritten();
        DoMethod(player, MUIM_Player_Play);
        ASSERT_TRUE(ServeUntilSounding(rig.app, local, played));
        // The first playback sounds for at least 150 ms before it is interrupted.
        ASSERT_TRUE(ServeRendered(rig.app, local, 150ms));
        if (stopFirst) {
            DoMethod(player, MUIM_Player_Stop);
        }
        DoMethod(player, MUIM_Player_Play);
        ASSERT_TRUE(ServeRendered(rig.app, local, 100ms));
        // The interrupted first playback must not switch the lamp off.
        EXPECT_TRUE(rig.watch->sets.empty()) << "the lamp stays on while it plays again";
        ASSERT_TRUE(LampSetsReach(1));
        ASSERT_TRUE(ServeRendered(rig.app, local, 100ms)) << "time for a second lamp set";
        // After 100 ms more there is still exactly one set: the interrupted playback adds none
        // late.
        EXPECT_EQ(rig.watch->sets.size(), 1U);
        ExpectLampOffInMainTask();

        ASSERT_TRUE(local.Finish());
        const auto runs = local.Runs();
        ASSERT_FALSE(runs.empty());
        const std::size_t end = runs.back().second;
        const std::size_t sounded = end - runs.front().first;
        // The span runs from the first run's start to the last run's end, and covers at least 150
        // ms of the first play plus the whole second. It must exceed 22050 + 2205 = 24255 frames.
        EXPECT_GT(sounded, frames + kRate / 20) << "the first playback sounded before";
        // Under 44100 frames, so the first playback did not play to its own end beside the second.
        EXPECT_LT(sounded, 2 * frames) << "the first playback did not play on";
        ASSERT_GE(end, frames);
        // The span's last 22050 frames must equal the whole buffer from its first byte.
        EXPECT_TRUE(SoundsAt(local, end - frames, pcm, kFullLevel)) << "the whole buffer again";
        // Disposed here because the next pass's Make replaces rig.app, and nulled for TearDown.
        MUI_DisposeObject(rig.app);
        rig.app = nullptr;
    }
}

// The play body reaches the application it knew at the load: a player taken out of
// the tree while it plays still switches the lamp off, in the main task.
TEST_F(Player, TheBodyReachesTheApplicationItKnewAtTheLoad)
{
    Make(1);
    Object* player = rig.players[0];
    // The player reads the caller's buffer while it plays: it lives as long as the player.
    const auto pcm = Pattern(kRate / 5);
    Load(player, pcm, kRate, 2, rig.lamp);
    DoMethod(player, MUIM_Player_Play);
    // The player leaves its group right after the play starts. The lamp set must still arrive, in
    // the main task.
    DoMethod(rig.group, OM_REMMEMBER, player);
    EXPECT_TRUE(LampSetsReach(1));
    ExpectLampOffInMainTask();
    // Once out of the group it is no longer a child of the application, so it is disposed on its
    // own.
    MUI_DisposeObject(player);
}

// A buffer shared with the players is held by the load that names it and by each
// playback of it; it is let go of once it is replaced and no playback reads it.
TEST_F(Player, ASharedBufferIsHeldWhileLoadedOrPlayed)
{
    Make(2);
    const auto pattern = Pattern(kRate / 2);
    // The expected counts below imply one holder, the owner, right after SharedPcmNew.
    SharedPcm* shared = SharedPcmNew(ULONG(pattern.size()));
    ASSERT_NE(shared, nullptr);
    std::copy(pattern.begin(), pattern.end(), shared->data);
    for (Object* player : rig.players) {
        // Shared is set before each load, so each load adds a holder.
        SetAttrs(player, MUIA_Player_Shared, shared, TAG_DONE);
        DoMethod(player, MUIM_Player_Load, shared->data, shared->length, kRate, 2, 16, rig.lamp);
    }
    // One holder for the owner and one for each player's load.
    EXPECT_EQ(shared->holders.load(), 3U) << "the owner and the two loads";
    const std::size_t played = capture.FramesWritten();
    DoMethod(rig.players[0], MUIM_Player_Play);
    ASSERT_TRUE(ServeUntilSounding(rig.app, capture, played));
    // Starting the play adds no holder; the playback takes over its load's hold.
    EXPECT_EQ(shared->holders.load(), 3U) << "the playback holds its load's";
    // Replaced in both players while the first still plays it.
    const auto other = Pattern(kRate / 10);
    for (Object* player : rig.players) {
        Load(player, other, kRate, 2, rig.lamp);
    }
    // 3 to 2: the second player's load lets go, while the first player's playback keeps its hold
    // until it ends.
    EXPECT_EQ(shared->holders.load(), 2U) << "the owner and the playback";
    ASSERT_TRUE(LampSetsReach(1));
    // After the playback's end, signalled by the lamp set, only the owner's hold is left.
    EXPECT_EQ(shared->holders.load(), 1U) << "the owner only";
    // Releases the owner's hold taken with SharedPcmNew.
    SharedPcmRelease(shared);

    ASSERT_TRUE(capture.Finish());
    const auto runs = capture.Runs();
    ASSERT_EQ(runs.size(), 1U);
    EXPECT_TRUE(SoundsAt(capture, runs[0].first, pattern, kFullLevel)) << "played whole";
}

TEST_F(Player, DisposalDuringAPlayEndsThePlaybackFirst)
{
    for (bool wholeApplication : {false, true}) {
        SCOPED_TRACE(wholeApplication ? "the application is disposed" : "the player is disposed");
        Capture local;
        Make(1);
        const auto pcm = Pattern(3 * kRate);
        Load(rig.players[0], pcm, kRate, 2, rig.lamp);
        const std::size_t played = local.FramesWritten();
        DoMethod(rig.players[0], MUIM_Player_Play);
        ASSERT_TRUE(ServeUntilSounding(rig.app, local, played));
        if (wholeApplication) {
            // The application is disposed with the player still inside it and still playing.
            MUI_DisposeObject(rig.app);
            rig.app = nullptr;
        } else {
            DoMethod(rig.group, OM_REMMEMBER, rig.players[0]);
            MUI_DisposeObject(rig.players[0]);
            // The player is taken out and disposed alone; its playback must fall silent while the
            // application stays.
            ASSERT_TRUE(ServeUntilSilent(rig.app, local, played)) << "the playback ended";
            MUI_DisposeObject(rig.app);
            rig.app = nullptr;
        }
        ASSERT_TRUE(local.Finish());
        const auto runs = local.Runs();
        ASSERT_EQ(runs.size(), 1U);
        // Either way, less than 5/6 of the three-second buffer sounds.
        EXPECT_LT(runs[0].second - runs[0].first, pcm.size() / 4 * 5 / 6);
    }
}

TEST_F(Player, BuffersSoundAtTheirOwnRateAndChannels)
{
    struct Case {
        const char* name;
        ULONG rate;
        ULONG channels;
    };
    // One rate above and one below the capture's 44100 Hz, with one stereo case and one mono case.
    const Case cases[] = {{"48000 Hz stereo", 48000, 2}, {"22050 Hz mono", 22050, 1}};
    constexpr double kTone = 1000.0;
    Make(1);
    std::vector<std::vector<UBYTE>> buffers;
    for (const Case& c : cases) {
        // Half a second of 1 kHz tone at the case's own rate and channels. Each buffer stays in
        // `buffers` while its player reads it.
        buffers.push_back(soundcheck::Tone(kTone, c.rate, c.channels, c.rate / 2));
        Load(rig.players[0], buffers.back(), c.rate, c.channels, rig.lamp);
        DoMethod(rig.players[0], MUIM_Player_Play);
        // One lamp set per buffer played so far.
        ASSERT_TRUE(LampSetsReach(buffers.size())) << c.name;
        ASSERT_TRUE(ServeRendered(rig.app, capture, 100ms)) << "a gap between the tones";
    }
    ASSERT_TRUE(capture.Finish());
    const soundcheck::Sound sound = capture.AsSound();
    // The tones are split at the longest silence between them.
    const auto [first, end] = soundcheck::SoundingSpan(sound);
    std::size_t gapStart = first;
    std::size_t gapLength = 0;
    for (std::size_t i = first, quiet = 0; i < end; ++i) {
        // Counts consecutive frames whose channel-0 sample is within ±64; any louder frame
        // restarts the count.
        quiet = std::abs(sound.samples[2 * i]) <= 64 ? quiet + 1 : 0;
        if (quiet > gapLength) {
            gapLength = quiet;
            // The gap starts `quiet` frames back. A quiet stretch over frames 100..199 gives, at i
            // = 199, quiet = 100 and gapStart = 100.
            gapStart = i + 1 - quiet;
        }
    }
    const std::pair<std::size_t, std::size_t> spans[] = {{first, gapStart},
                                                         {gapStart + gapLength, end}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto [begin, stop] = spans[i];
        const std::size_t length = stop - begin;
        // Half a second at the capture rate is 22050 ± 882 frames whatever rate the buffer had, so
        // the player converts the rate.
        EXPECT_NEAR(double(length), kRate / 2.0, kRate * 0.02) << cases[i].name << ": duration";
        for (int channel = 0; channel < 2; ++channel) {
            // The pitch is measured on the inner 80 % of each tone to keep clear of its edges, on
            // both channels, so the mono tone must sound on both.
            const double frequency = soundcheck::Frequency(
                sound.samples.data(), 2, channel, begin + length / 10, stop - length / 10, kRate);
            EXPECT_NEAR(frequency, kTone, 5.0) << cases[i].name << ", channel " << channel;
        }
    }
}

// The level of `frequency` in frames [begin, end) of channel 0, as a fraction of full scale.
double ToneLevel(const Capture& capture, double frequency, std::size_t begin, std::size_t end)
{
    // The tone's phase step per capture frame, in radians.
    const double w = 2.0 * M_PI * frequency / kRate;
    double re = 0.0;
    double im = 0.0;
    for (std::size_t i = begin; i < end; ++i) {
        // The stereo capture's channel-0 sample scaled to [-1, 1).
        const double v = capture.Samples()[2 * i] / 32768.0;
        re += v * std::cos(w * double(i));
        im -= v * std::sin(w * double(i));
    }
    // A single-bin transform: a sine of amplitude A over N frames gives a magnitude of about
    // A·N/2, so doubling and dividing by N returns A.
    return 2.0 * std::hypot(re, im) / double(end - begin);
}

TEST_F(Player, TwentyPlayersStartedOneAfterAnotherAllSound)
{
    constexpr int kPlayers = 20;
    constexpr double kAmplitude = 0.04;
    Make(kPlayers);
    std::vector<std::vector<UBYTE>> tones;
    for (int i = 0; i < kPlayers; ++i) {
        // Twenty one-second tones 150 Hz apart, from 400 Hz up to 3250 Hz, each at 0.04 of full
        // scale.
        tones.push_back(soundcheck::Tone(400.0 + 150.0 * i, kRate, 2, kRate, kAmplitude));
        Load(rig.players[i], tones.back(), kRate, 2, rig.lamp);
    }
    // Started one after another without serving between them, so all twenty overlap.
    for (Object* player : rig.players) {
        DoMethod(player, MUIM_Player_Play);
    }
    ASSERT_TRUE(LampSetsReach(kPlayers));
    ExpectLampOffInMainTask();
    ASSERT_TRUE(capture.Finish());
    const auto runs = capture.Runs();
    ASSERT_FALSE(runs.empty());
    // The middle of the sounded stretch; the window checked below is the half second around it.
    const std::size_t middle = (runs.front().first + runs.back().second) / 2;
    for (int i = 0; i < kPlayers; ++i) {
        // Each tone must show at least half its amplitude, 0.02, in the window, so all twenty
        // sounded together.
        EXPECT_GT(ToneLevel(capture, 400.0 + 150.0 * i, middle - kRate / 4, middle + kRate / 4),
                  kAmplitude / 2)
            << "player " << i;
    }
}

} // namespace

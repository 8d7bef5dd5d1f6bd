// Playing PCM through memory.stream > rawaudio.filter > audio.output, as the voice
// players and clips do, heard in the capture file.
#include <atomic>
#include <support/media_test.h>

namespace {

using mediatest::CaptureTest;
using mediatest::WaitSignals;
using soundcheck::BigEndian16;
using soundcheck::Tone;

// A loaded source: the stream over the caller's bytes and the filter describing them.
struct Source {
    UQUAD length = 0;
    Object* stream = nullptr;
    Object* filter = nullptr;

    Source(const std::vector<UBYTE>& pcm, ULONG channels, ULONG rate, ULONG volume)
        : length(pcm.size())
    {
        stream = NewObject(nullptr, "memory.stream", RGA_MemoryAddress, pcm.data(),
                           RGA_MemoryLength, &length);
        filter = NewObject(nullptr, "rawaudio.filter", RGA_Channels, channels, RGA_Rate, rate,
                           RGA_Bits, 16, RGA_Volume, volume);
        DoMethod(filter, RGM_SetPortAttr, 1, RGA_PortFormat, RGF_AudioInt16);
        ReggaeConnect(stream, 0, filter, 0, nullptr);
    }
    ~Source()
    {
        DisposeObject(filter);
        DisposeObject(stream);
    }
};

// A new output on the filter's port 1, started with CTRL-D to the calling task at the
// end; NULL when it does not play.
Object* Play(const Source& source)
{
    Object* output = NewObject(nullptr, "audio.output", TAG_DONE);
    if (!ReggaeConnect(source.filter, 1, output, 0, nullptr)) {
        DisposeObject(output);
        return nullptr;
    }
    DoMethod(output, RGM_SignalAtEnd, FindTask(nullptr), SIGBREAKB_CTRL_D);
    if (!DoMethod(output, RGM_Start)) {
        DisposeObject(output);
        return nullptr;
    }
    return output;
}

// Where in the capture `pcm` (16-bit stereo) sounds whole, from `from` on; npos when
// it is not there.
std::size_t FindWhole(const soundcheck::Sound& sound, const std::vector<UBYTE>& pcm, double gain,
                      std::size_t from = 0)
{
    const std::size_t samples = pcm.size() / 2;
    auto want = [&](std::size_t i) { return std::lround(BigEndian16(&pcm[2 * i]) * gain); };
    for (std::size_t at = from * 2; at + samples <= sound.samples.size(); at += 2) {
        bool all = true;
        for (std::size_t i = 0; i < samples && all; ++i) {
            all = std::abs(sound.samples[at + i] - want(i)) <= 1;
        }
        if (all) {
            return at / 2;
        }
    }
    return std::string::npos;
}

using Playback = CaptureTest;

TEST_F(Playback, PlaysTheBufferAtItsGainAndSignalsTheEnd)
{
    const auto pcm = Tone(441.0, 44100, 2, 4410, 0.8);
    Source source(pcm, 2, 44100, 100 * 655);
    Object* output = Play(source);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(WaitSignals(SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D), SIGBREAKF_CTRL_D);
    DisposeObject(output);
    const auto sound = Captured();
    ASSERT_TRUE(sound.ok);
    EXPECT_NE(FindWhole(sound, pcm, 65500.0 / 65536.0), std::string::npos);
}

TEST_F(Playback, EveryNewOutputPlaysFromTheStart)
{
    const auto pcm = Tone(441.0, 44100, 2, 2205, 0.5);
    Source source(pcm, 2, 44100, 0x10000);
    for (int play = 0; play < 2; ++play) {
        Object* output = Play(source);
        ASSERT_NE(output, nullptr) << "play " << play;
        EXPECT_EQ(WaitSignals(SIGBREAKF_CTRL_D), SIGBREAKF_CTRL_D) << "play " << play;
        DisposeObject(output);
    }
    const auto sound = Captured();
    const std::size_t first = FindWhole(sound, pcm, 1.0);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(FindWhole(sound, pcm, 1.0, first + 2205), std::string::npos) << "the second play";
}

TEST_F(Playback, OtherRatesSoundAtTheirOwnSpeed)
{
    struct Case {
        const char* name;
        ULONG rate;
        ULONG channels;
    };
    for (const Case& c : {Case{"48000 Hz stereo", 48000, 2}, Case{"22050 Hz mono", 22050, 1}}) {
        SetUp(); // a capture of its own
        const auto pcm = Tone(1000.0, c.rate, c.channels, c.rate / 4, 0.5);
        Source source(pcm, c.channels, c.rate, 0x10000);
        Object* output = Play(source);
        ASSERT_NE(output, nullptr) << c.name;
        EXPECT_EQ(WaitSignals(SIGBREAKF_CTRL_D), SIGBREAKF_CTRL_D) << c.name;
        DisposeObject(output);
        const auto sound = Captured();
        const auto [first, end] = soundcheck::SoundingSpan(sound);
        EXPECT_NEAR(double(end - first), 44100.0 / 4, 50.0) << c.name << ": a quarter of a second";
        for (int channel = 0; channel < 2; ++channel) {
            const double hz = soundcheck::Frequency(sound.samples.data(), 2, channel, first + 100,
                                                    end - 100, 44100);
            EXPECT_NEAR(hz, 1000.0, 5.0) << c.name << ", channel " << channel;
        }
    }
}

// Nothing of the tone sounds past the dispose, however late it comes (the tone lasts
// half a minute): what sounded ends where the device had rendered to when the output
// was disposed, but for the block (10 ms) it may have been rendering then.
TEST_F(Playback, DisposingAPlayingOutputEndsIt)
{
    constexpr std::size_t kToneFrames = 44100 * 30;
    constexpr std::size_t kBlocks = 44100 / 20; // a few of the device's blocks
    constexpr std::size_t kFrameBytes = 2 * sizeof(std::int16_t);
    const auto pcm = Tone(441.0, 44100, 2, kToneFrames, 0.5);
    Source source(pcm, 2, 44100, 0x10000);
    Object* output = Play(source);
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(WaitUntilSounding());
    DisposeObject(output);
    const std::size_t disposed = CaptureFileSize(capture_);
    // The device renders on past the dispose, a tenth of a second of its own time.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return CaptureFileSize(capture_) >= disposed + 4410 * kFrameBytes; }));
    EXPECT_EQ(SetSignal(0, 0) & SIGBREAKF_CTRL_D, 0u) << "a disposed output signals no end";
    const auto sound = Captured();
    const std::size_t header =
        CaptureFileSize(capture_) - sound.samples.size() * sizeof(std::int16_t);
    const std::size_t disposedAt = (disposed - header) / kFrameBytes;
    const auto [first, end] = soundcheck::SoundingSpan(sound);
    EXPECT_GT(end, first) << "it sounded";
    EXPECT_LT(end - first, kToneFrames) << "not to its end";
    EXPECT_LE(end, disposedAt + kBlocks)
        << "nothing sounded after the dispose, at frame " << disposedAt;
}

TEST_F(Playback, NothingToPlayStillSignals)
{
    const std::vector<UBYTE> none;
    Source empty(none, 2, 44100, 0x10000);
    Object* output = NewObject(nullptr, "audio.output", TAG_DONE);
    ASSERT_NE(ReggaeConnect(empty.filter, 1, output, 0, nullptr), 0u);
    DoMethod(output, RGM_SignalAtEnd, FindTask(nullptr), SIGBREAKB_CTRL_D);
    DoMethod(output, RGM_Start);
    EXPECT_EQ(WaitSignals(SIGBREAKF_CTRL_D), SIGBREAKF_CTRL_D);
    DisposeObject(output);
    Object* unconnected = NewObject(nullptr, "audio.output", TAG_DONE);
    DoMethod(unconnected, RGM_SignalAtEnd, FindTask(nullptr), SIGBREAKB_CTRL_D);
    EXPECT_EQ(DoMethod(unconnected, RGM_Start), 0u);
    EXPECT_EQ(WaitSignals(SIGBREAKF_CTRL_D), SIGBREAKF_CTRL_D);
    DisposeObject(unconnected);
}

TEST_F(Playback, TwentyStreamsAtOnceAllSound)
{
    // Each voice plays a constant level of 1000 in a task of its own, as players do;
    // while all twenty overlap the capture holds twenty times that level.
    constexpr int VOICES = 20;
    std::vector<UBYTE> level;
    for (int i = 0; i < 44100; ++i) {
        for (int c = 0; c < 2; ++c) {
            level.push_back(0x03);
            level.push_back(0xE8);
        }
    }
    struct Voice {
        const std::vector<UBYTE>* pcm;
        std::atomic<int>* ended;
    };
    std::atomic<int> ended{0};
    Voice voice{&level, &ended};
    std::vector<Task*> tasks;
    for (int i = 0; i < VOICES; ++i) {
        tasks.push_back(CreateTaskThread(
            "voice",
            [](void* arg) {
                auto* v = static_cast<Voice*>(arg);
                Source source(*v->pcm, 2, 44100, 0x10000);
                Object* output = Play(source);
                if (output && WaitSignals(SIGBREAKF_CTRL_D) == SIGBREAKF_CTRL_D) {
                    ++*v->ended;
                }
                DisposeObject(output);
            },
            &voice));
    }
    for (Task* task : tasks) {
        JoinTaskThread(task);
    }
    EXPECT_EQ(ended.load(), VOICES);
    const auto sound = Captured();
    int peak = 0;
    for (std::int16_t s : sound.samples) {
        peak = std::max(peak, int(s));
    }
    EXPECT_EQ(peak, VOICES * 1000);
}

} // namespace

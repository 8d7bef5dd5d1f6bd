// The mixer rendered offline: levels, channels, sample widths, rate conversion, the
// end of a stream and its removal.
#include <atomic>
#include <audio/mixer.h>
#include <chrono>
#include <common/pcmconvert.h>
#include <gtest/gtest.h>
#include <support/pcm.h>
#include <support/sound_check.h>
#include <support/wait_for.h>
#include <thread>

namespace {

using soundcheck::BigEndian16;
using soundcheck::Tone;

// Atomic, because one test reads the count while a render thread may run the end call.
struct EndCounter {
    std::atomic<int> count{0};
    static void Ended(void* user) { ++static_cast<EndCounter*>(user)->count; }
};

AudioStreamDesc Desc(const std::vector<UBYTE>& pcm, ULONG channels, ULONG rate, ULONG bits = 16,
                     float gain = 1.0f, EndCounter* ends = nullptr)
{
    AudioStreamDesc desc;
    desc.data = pcm.data();
    desc.bytes = pcm.size();
    desc.channels = channels;
    desc.rate = rate;
    desc.bits = bits;
    desc.gain = gain;
    // Without a counter, ended and user keep whatever AudioStreamDesc starts them at.
    if (ends) {
        desc.ended = EndCounter::Ended;
        desc.user = ends;
    }
    return desc;
}

// A mixer that gives back every stream added through it, as the device's owners do.
class TestMixer : public AudioMixer {
public:
    // Ends every stream and then gives back each one still held, so no stream outlives the mixer.
    ~TestMixer()
    {
        EndAll();
        for (AudioStream* stream : added_) {
            AudioMixer::Remove(stream);
        }
    }
    AudioStream* Add(const AudioStreamDesc& desc)
    {
        AudioStream* stream = AudioMixer::Add(desc);
        if (stream) {
            added_.push_back(stream);
        }
        return stream;
    }
    void Remove(AudioStream* stream)
    {
        // Taken out of added_ first, so that the destructor does not remove it a second time.
        std::erase(added_, stream);
        AudioMixer::Remove(stream);
    }

private:
    std::vector<AudioStream*> added_;
};

std::vector<std::int16_t> Render(AudioMixer& mixer, ULONG frames)
{
    // The mixer always renders interleaved stereo 16-bit samples, frames × 2 of them, whatever the
    // stream's channel count.
    std::vector<std::int16_t> out(std::size_t{frames} * 2);
    mixer.Render(out.data(), frames);
    return out;
}

TEST(Mixer, StereoAtDeviceRateKeepsEverySampleAtItsGain)
{
    // A gain of about 0.99945. For example, a sample of 29000 should come out as round(28984.07) =
    // 28984, within one step.
    const float gain = 65500.0f / 65536.0f;
    const auto pcm = Tone(441.0, 44100, 2, 2000, 0.9);
    TestMixer mixer;
    ASSERT_NE(mixer.Add(Desc(pcm, 2, 44100, 16, gain)), nullptr);
    // 100 frames more than the sound holds, and those past its end must be silence.
    const auto out = Render(mixer, 2100);
    for (std::size_t i = 0; i < 2000 * 2; ++i) {
        const double want = std::round(BigEndian16(&pcm[2 * i]) * double(gain));
        ASSERT_NEAR(out[i], want, 1.0) << "sample " << i;
    }
    for (std::size_t i = 2000 * 2; i < out.size(); ++i) {
        ASSERT_EQ(out[i], 0) << "after the end, sample " << i;
    }
}

TEST(Mixer, EverySampleWidthSoundsAlike)
{
    const auto reference = Tone(300.0, 44100, 1, 1000, 0.5, 16);
    for (ULONG bits : {8u, 16u, 24u, 32u}) {
        const auto pcm = Tone(300.0, 44100, 1, 1000, 0.5, bits);
        TestMixer mixer;
        ASSERT_NE(mixer.Add(Desc(pcm, 1, 44100, bits)), nullptr) << bits << " bits";
        const auto out = Render(mixer, 1000);
        for (std::size_t i = 0; i < 1000; ++i) {
            const double want = BigEndian16(&reference[2 * i]);
            // 8-bit samples keep only their top bits.
            ASSERT_NEAR(out[2 * i], want, bits == 8 ? 256.0 : 1.0) << bits << " bits, frame " << i;
            ASSERT_EQ(out[2 * i], out[2 * i + 1])
                << bits << " bits: mono on both sides, frame " << i;
        }
    }
}

// Six channels, each its own tone, so that every channel's part in the mix shows.
std::vector<UBYTE> SixChannels(ULONG rate, ULONG frames)
{
    std::vector<std::int16_t> samples;
    for (ULONG i = 0; i < frames; ++i) {
        for (int c = 0; c < 6; ++c) {
            // Channel c is a tone of 150 + 70c Hz with amplitude 2000 + 1500c, its sign flipped on
            // odd channels. For example, channel 5 is 500 Hz at amplitude 9500, negated.
            const double v = (c % 2 ? -1 : 1) * (2000.0 + 1500.0 * c) *
                             std::sin(2.0 * M_PI * (150.0 + 70.0 * c) * i / rate);
            samples.push_back(static_cast<std::int16_t>(std::lround(v)));
        }
    }
    return testsupport::BigEndianPcm(samples);
}

// A sound of more than two channels sounds as the one down-mix of audio/downmix.h
// that the recorder's feed and the export make of it too (through PcmConvert16).
TEST(Mixer, MoreThanTwoChannelsSoundAsTheyAreRecordedAndExported)
{
    const ULONG frames = 2000;
    const auto pcm = SixChannels(44100, frames);
    std::vector<UBYTE> stereo(std::size_t{frames} * 4);
    // PcmConvert16 at the same rate gives the reference stereo that the mixer's own down-mix must
    // match within one step.
    ASSERT_TRUE(PcmConvert16(pcm.data(), frames, {44100, 6}, stereo.data(), {44100, 2}));
    TestMixer mixer;
    ASSERT_NE(mixer.Add(Desc(pcm, 6, 44100)), nullptr);
    const auto out = Render(mixer, frames);
    for (std::size_t i = 0; i < 2 * frames; ++i) {
        ASSERT_NEAR(out[i], BigEndian16(&stereo[2 * i]), 1.0) << "sample " << i;
    }
    // At another rate the stream's converter gets the same down-mix: six steady
    // channels of 22050 Hz (FL FR FC LFE BL BR) sound as steady stereo, each side its
    // front, with the centre and its back at -3 dB, over 1 + 2 x 0.707.
    std::vector<std::int16_t> steadySamples;
    for (ULONG i = 0; i < frames / 2; ++i) {
        // FL 1000, FR -1000, FC 4000, LFE 2000, BL -2000, BR 6000. Left is (1000 + 0.707 × 4000 +
        // 0.707 × -2000) / 2.414 = 1000. Right is (-1000 + 2828 + 4242) / 2.414 ≈ 2515. The LFE
        // takes no part.
        steadySamples.insert(steadySamples.end(), {1000, -1000, 4000, 2000, -2000, 6000});
    }
    const std::vector<UBYTE> steady = testsupport::BigEndianPcm(steadySamples);
    TestMixer converted;
    ASSERT_NE(converted.Add(Desc(steady, 6, 22050)), nullptr);
    // 1000 frames at 22050 Hz fill the 2000 frames rendered at 44100 Hz.
    const auto resampled = Render(converted, frames);
    // Only frames 100 to frames - 100 are checked, away from the start and the end of the
    // converted sound.
    for (std::size_t i = 100; i < frames - 100; ++i) {
        ASSERT_NEAR(resampled[2 * i], 1000, 1.0) << "frame " << i;
        ASSERT_NEAR(resampled[2 * i + 1], 2515, 1.0) << "frame " << i;
    }
}

TEST(Mixer, StreamsAddUpAndClip)
{
    const auto loud = Tone(100.0, 44100, 2, 4410, 0.9);
    TestMixer mixer;
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(mixer.Add(Desc(loud, 2, 44100)), nullptr);
    }
    const auto out = Render(mixer, 4410);
    int peak = 0;
    for (std::int16_t s : out) {
        peak = std::max(peak, std::abs(int(s)));
    }
    // If three streams at 0.9 each wrapped around instead of being held, the peak would not reach
    // full scale.
    EXPECT_GE(peak, 32767); // three times 0.9 of full scale is held at full scale
}

TEST(Mixer, OtherRatesSoundAtTheirOwnSpeed)
{
    struct Case {
        const char* name;
        ULONG rate;
        ULONG channels;
    };
    const Case cases[] = {{"48000 Hz stereo", 48000, 2},
                          {"22050 Hz mono", 22050, 1},
                          {"8000 Hz stereo", 8000, 2},
                          {"96000 Hz mono", 96000, 1}};
    for (const Case& c : cases) {
        const ULONG frames = c.rate / 2; // half a second
        const auto pcm = Tone(1000.0, c.rate, c.channels, frames);
        TestMixer mixer;
        EndCounter ends;
        ASSERT_NE(mixer.Add(Desc(pcm, c.channels, c.rate, 16, 1.0f, &ends)), nullptr) << c.name;
        std::vector<std::int16_t> out;
        // Renders in blocks of 512 frames until the end call runs, with a cap of two seconds of
        // stereo so a stream that never ends stops the loop.
        while (ends.count == 0 && out.size() < 44100 * 2 * 2) {
            const auto block = Render(mixer, 512);
            out.insert(out.end(), block.begin(), block.end());
        }
        ASSERT_EQ(ends.count, 1) << c.name;
        const std::size_t soundFrames = out.size() / 2;
        // Half a second of sound at the device rate, give or take the last block.
        EXPECT_NEAR(double(soundFrames), 22050.0, 600.0) << c.name;
        const double left = soundcheck::Frequency(out.data(), 2, 0, 1000, 21000, 44100);
        const double right = soundcheck::Frequency(out.data(), 2, 1, 1000, 21000, 44100);
        // Both sides must measure 1000 Hz, so each rate plays back at its own pitch after
        // conversion.
        EXPECT_NEAR(left, 1000.0, 5.0) << c.name;
        EXPECT_NEAR(right, 1000.0, 5.0) << c.name;
    }
}

TEST(Mixer, EndRunsOnceWithTheBlockThatHoldsTheLastFrame)
{
    const auto pcm = Tone(500.0, 44100, 2, 1000);
    TestMixer mixer;
    EndCounter ends;
    ASSERT_NE(mixer.Add(Desc(pcm, 2, 44100, 16, 1.0f, &ends)), nullptr);
    // 999 of the 1000 frames have been rendered, so the end call has not run yet.
    Render(mixer, 999);
    EXPECT_EQ(ends.count, 0) << "one frame is still to come";
    Render(mixer, 1);
    EXPECT_EQ(ends.count, 1);
    // Further blocks do not run the end call again.
    Render(mixer, 100);
    EXPECT_EQ(ends.count, 1);
}

TEST(Mixer, EmptyStreamEndsAtTheNextBlock)
{
    const std::vector<UBYTE> none;
    TestMixer mixer;
    EndCounter ends;
    // A stream of zero bytes is still accepted, and it ends with the first block.
    ASSERT_NE(mixer.Add(Desc(none, 2, 44100, 16, 1.0f, &ends)), nullptr);
    Render(mixer, 16);
    EXPECT_EQ(ends.count, 1);
}

TEST(Mixer, RefusesFormatsItDoesNotPlay)
{
    const std::vector<UBYTE> pcm(64, 0);
    struct Case {
        const char* name;
        AudioStreamDesc desc;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, auto change) {
        // Each case starts from a valid descriptor and changes one field, so only that field can
        // be the reason for the refusal.
        AudioStreamDesc desc = Desc(pcm, 2, 44100);
        change(desc);
        cases.push_back({name, desc});
    };
    add("12 bits", [](AudioStreamDesc& d) { d.bits = 12; });
    add("no channels", [](AudioStreamDesc& d) { d.channels = 0; });
    // 17 channels are refused, while six are played in the test above.
    add("17 channels", [](AudioStreamDesc& d) { d.channels = 17; });
    add("rate 0", [](AudioStreamDesc& d) { d.rate = 0; });
    add("rate 10 MHz", [](AudioStreamDesc& d) { d.rate = 10000000; });
    add("no data", [](AudioStreamDesc& d) { d.data = nullptr; });
    add("gain not a number", [](AudioStreamDesc& d) { d.gain = NAN; });
    TestMixer mixer;
    for (const Case& c : cases) {
        EXPECT_EQ(mixer.Add(c.desc), nullptr) << c.name;
    }
}

TEST(Mixer, RemoveWhileRenderingEndsWithoutTheEndCall)
{
    const auto pcm = Tone(500.0, 44100, 2, 44100 * 10);
    TestMixer mixer;
    EndCounter ends;
    AudioStream* stream = mixer.Add(Desc(pcm, 2, 44100, 16, 1.0f, &ends));
    ASSERT_NE(stream, nullptr);
    std::atomic<bool> run{true};
    std::atomic<int> blocks{0};
    // Renders blocks of 256 frames with a 1 ms pause between them, until run is cleared.
    std::thread audio([&] {
        std::vector<std::int16_t> block(256 * 2);
        while (run) {
            mixer.Render(block.data(), 256);
            ++blocks;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // The stream has joined and is being rendered when it is removed.
    EXPECT_TRUE(testsupport::WaitFor([&] { return blocks >= 3; })) << blocks;
    mixer.Remove(stream);
    run = false;
    audio.join();
    // Ten seconds of sound cannot have reached its end in these few blocks, so an end call here
    // could only have come from Remove.
    EXPECT_EQ(ends.count, 0);
}

TEST(Mixer, RemoveWithoutAnAudioThreadStillReturns)
{
    // A device that has stopped calling the mixer must not hang the stopping task.
    const auto pcm = Tone(500.0, 44100, 2, 1000);
    TestMixer mixer;
    // `playing` has been rendered before `waiting` is added, so both a stream that has joined and
    // one that has not yet joined are removed with no render running.
    AudioStream* playing = mixer.Add(Desc(pcm, 2, 44100));
    Render(mixer, 10);
    AudioStream* waiting = mixer.Add(Desc(pcm, 2, 44100));
    mixer.Remove(playing);
    mixer.Remove(waiting);
    // Once both are removed, the mixer renders silence.
    const auto out = Render(mixer, 10);
    for (std::int16_t s : out) {
        ASSERT_EQ(s, 0);
    }
}

TEST(Mixer, EndAllRunsTheEndOfEveryStream)
{
    const auto pcm = Tone(500.0, 44100, 2, 44100);
    TestMixer mixer;
    EndCounter ends;
    // `a` has been rendered and `b` has not, yet EndAll runs the end call of both.
    AudioStream* a = mixer.Add(Desc(pcm, 2, 44100, 16, 1.0f, &ends));
    Render(mixer, 10);
    AudioStream* b = mixer.Add(Desc(pcm, 2, 22050, 16, 1.0f, &ends));
    mixer.EndAll();
    EXPECT_EQ(ends.count, 2);
    // Ended streams still have to be removed to give them back.
    mixer.Remove(a);
    mixer.Remove(b);
}

} // namespace

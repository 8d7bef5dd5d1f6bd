// The audio device with its backends: what the capture file holds, real-time
// pacing, stops, shutdown, and the quiet fall-back when there is no sound card.
#include <atomic>
#include <audio/audio.h>
#include <chrono>
#include <cstdio>
#include <exec/exec.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <support/capture_growth.h>
#include <support/sound_check.h>
#include <support/temp_folder.h>
#include <support/wait_for.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using soundcheck::BigEndian16;
using soundcheck::Tone;

// Counts how many times a stream's end call has run. Call is the plain function handed to the
// device, and it gets the Ended itself back as its user pointer. The count is atomic so the test
// can read it while the device's end call adds to it.
struct Ended {
    std::atomic<int> count{0};
    static void Call(void* user) { ++static_cast<Ended*>(user)->count; }
    // Polls count every 2 ms through testsupport::WaitFor until at least n end calls have run or
    // limit has passed, and gives back what WaitFor gives back.
    bool WaitFor(int n, std::chrono::milliseconds limit = testsupport::kWaitLimit)
    {
        return testsupport::WaitFor([&] { return count >= n; }, limit, 2ms);
    }
};

// The descriptor holds a pointer into pcm, not its bytes, so each test keeps pcm alive for as long
// as its stream. Bits and gain keep whatever AudioStreamDesc starts them at.
AudioStreamDesc Desc(const std::vector<UBYTE>& pcm, ULONG channels, ULONG rate, Ended* ended)
{
    AudioStreamDesc desc;
    desc.data = pcm.data();
    desc.bytes = pcm.size();
    desc.channels = channels;
    desc.rate = rate;
    desc.ended = Ended::Call;
    desc.user = ended;
    return desc;
}

// The backend is chosen through HARMOREL_AUDIO. TearDown shuts the device down and clears the
// variable, so the next test opens the device afresh with its own choice.
class AudioDevice : public ::testing::Test {
protected:
    void TearDown() override
    {
        AudioDeviceShutdown();
        unsetenv("HARMOREL_AUDIO");
    }

    void Use(const std::string& backend)
    {
        // The device is shut down before the variable changes, so the next call that opens it
        // (AudioDeviceBackend in these tests) reads the new choice.
        AudioDeviceShutdown();
        setenv("HARMOREL_AUDIO", backend.c_str(), 1);
    }

    // The capture backend, opened: what its file holds past header_ has been rendered.
    void UseCapture()
    {
        Use("capture:" + capture_);
        ASSERT_STREQ(AudioDeviceBackend(), "capture");
        // Measured once the device is open and before any stream starts, so whatever a stream
        // renders lies past this size.
        header_ = CaptureFileSize(capture_);
    }
    // Waits until the device has rendered something that is not silence.
    bool WaitUntilSounding() const { return WaitForCaptureSound(capture_, header_); }

    testsupport::TempFolder folder_;
    // folder_ is declared before capture_, so it is built first and the path can be taken from it.
    std::string capture_ = folder_ / "capture.wav";
    std::size_t header_ = 0;
};

TEST_F(AudioDevice, CaptureHoldsWhatSounded)
{
    Use("capture:" + capture_);
    ASSERT_STREQ(AudioDeviceBackend(), "capture");
    // 8820 frames at 44100 Hz is 0.2 s of stereo tone.
    const auto pcm = Tone(441.0, 44100, 2, 8820);
    Ended ended;
    AudioStream* stream = AudioStreamStart(Desc(pcm, 2, 44100, &ended));
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(ended.WaitFor(1));
    AudioStreamStop(stream);
    // The capture file is read only after shutdown, once the device no longer renders into it.
    AudioDeviceShutdown();

    const auto sound = soundcheck::ReadSound(capture_);
    ASSERT_TRUE(sound.ok);
    EXPECT_EQ(sound.rate, 44100);
    EXPECT_EQ(sound.channels, 2);
    const auto [first, end] = soundcheck::SoundingSpan(sound);
    ASSERT_LT(first, end) << "nothing sounded";
    // The tone begins with samples too quiet to count as sounding: find where it
    // lines up with what was played.
    auto linesUp = [&](std::size_t at) {
        // Compares the first 200 samples (100 stereo frames) of the capture from frame `at` with
        // the start of pcm. `at * 2` turns a frame into an index of interleaved samples, and the
        // loop stops early at the end of the capture.
        for (std::size_t i = 0; i < 200 && (at * 2 + i) < sound.samples.size(); ++i) {
            if (sound.samples[at * 2 + i] != BigEndian16(&pcm[2 * i])) {
                return false;
            }
        }
        return true;
    };
    std::size_t start = first;
    // Steps back at most 16 frames from the first sounding one. For example, with first = 1000 and
    // the tone really starting at 995, it tries 1000, 999 and so on, and stops at 995. If nothing
    // lines up, the exact comparison below decides.
    while (start > 0 && first - start < 16 && !linesUp(start)) {
        --start;
    }
    ASSERT_LE(start + 8820, sound.Frames());
    // All 17640 samples must match exactly, so the capture backend takes a stream at its own rate
    // and channel count without changing a sample.
    for (std::size_t i = 0; i < 8820 * 2; ++i) {
        ASSERT_EQ(sound.samples[start * 2 + i], BigEndian16(&pcm[2 * i])) << "sample " << i;
    }
}

TEST_F(AudioDevice, NullBackendPlaysInRealTime)
{
    Use("null");
    ASSERT_STREQ(AudioDeviceBackend(), "null");
    const auto pcm = Tone(441.0, 44100, 2, 44100 * 3 / 10); // 0.3 s
    Ended ended;
    const auto began = std::chrono::steady_clock::now();
    AudioStream* stream = AudioStreamStart(Desc(pcm, 2, 44100, &ended));
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(ended.WaitFor(1));
    // 0.3 s of tone may not end sooner than 250 ms after the start, so the null backend paces
    // itself in real time, with 50 ms of slack.
    EXPECT_GE(std::chrono::steady_clock::now() - began, 250ms);
    AudioStreamStop(stream);
}

// The 5 s tone is stopped as soon as it sounds, long before its last frame, so its end call must
// never run.
TEST_F(AudioDevice, StopWhilePlayingEndsWithoutTheEndCall)
{
    UseCapture();
    const auto pcm = Tone(441.0, 44100, 2, 44100 * 5);
    Ended ended;
    AudioStream* stream = AudioStreamStart(Desc(pcm, 2, 44100, &ended));
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(WaitUntilSounding());
    AudioStreamStop(stream);
    EXPECT_EQ(ended.count, 0);
}

TEST_F(AudioDevice, ShutdownEndsWhatStillPlays)
{
    UseCapture();
    // 220500 mono frames played at 22050 Hz last ten seconds, so the stream is certainly still
    // playing at shutdown.
    const auto pcm = Tone(441.0, 44100, 1, 44100 * 5);
    Ended ended;
    AudioStream* stream = AudioStreamStart(Desc(pcm, 1, 22050, &ended));
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(WaitUntilSounding());
    AudioDeviceShutdown();
    // Shutdown runs the end call once. The stream must still be stopped afterwards to give it
    // back.
    EXPECT_EQ(ended.count, 1);
    AudioStreamStop(stream);
}

// What a call writes on standard error.
template <typename Call> std::string OnStderr(const std::string& file, Call call)
{
    // Flushed before the swap, so that earlier buffered output does not land in the file.
    std::fflush(stderr);
    // The terminal's descriptor is kept so it can be put back once the call has run.
    const int saved = dup(STDERR_FILENO);
    std::FILE* redirect = std::fopen(file.c_str(), "w");
    // If the file cannot be opened, a failure is recorded and the call is never run.
    if (redirect == nullptr) {
        ADD_FAILURE() << "cannot write " << file;
        return {};
    }
    dup2(fileno(redirect), STDERR_FILENO);
    call();
    // Flushed again so that what the call left buffered reaches the file before the terminal is
    // put back.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::fclose(redirect);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts matches that do not overlap, because the search goes on past each match. For example,
// "aa" occurs twice in "aaaa".
std::size_t Occurrences(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

// A choice that cannot be had is said once on the terminal and once in the debug
// output (here a file of its own), and the studio goes on with the default device.
TEST_F(AudioDevice, ChoiceThatCannotBeHadIsSaidAndTheDefaultIsUsed)
{
    Use("default");
    // The default device is opened first, with whatever it says caught in a file of its own, so
    // that the later terminal counts hold only what the bad choice says.
    const std::string fallback =
        OnStderr(std::string(folder_ / "default.txt"), [] { AudioDeviceBackend(); });
    const std::string defaultBackend = AudioDeviceBackend();
    struct Case {
        std::string choice;
        std::string said;
    };
    const Case cases[] = {
        {"speakers", "unknown HARMOREL_AUDIO \"speakers\""},
        {"capture:" + std::string(folder_ / "no/such/folder/capture.wav"),
         "cannot write the capture file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        const std::string log = std::string(folder_ / "debug.log");
        // The log is removed so that each case counts only what it says itself.
        std::filesystem::remove(log);
        setenv("HARMOREL_DEBUG", log.c_str(), 1);
        DebugOutputReopen();
        Use(c.choice);
        std::string backend;
        const std::string terminal =
            OnStderr(std::string(folder_ / "stderr.txt"), [&] { backend = AudioDeviceBackend(); });
        // A second call, outside the capture. The debug log must still hold the message only once,
        // so asking again does not repeat it.
        AudioDeviceBackend();
        // Debug output goes back to stderr before the log is read, so that nothing more is written
        // to the log while it is read.
        setenv("HARMOREL_DEBUG", "stderr", 1);
        DebugOutputReopen();
        std::ifstream in(log);
        std::stringstream debug;
        debug << in.rdbuf();
        EXPECT_EQ(backend, defaultBackend);
        EXPECT_EQ(Occurrences(terminal, c.said), 1u) << terminal;
        // The terminal holds exactly one line, the message itself.
        EXPECT_EQ(Occurrences(terminal, "\n"), 1u) << terminal;
        EXPECT_EQ(Occurrences(debug.str(), c.said), 1u) << debug.str();
    }
}

TEST_F(AudioDevice, NoSoundCardFallsBackInOneQuietLine)
{
    Use("default");
    std::string backend;
    std::string said;
    const std::string terminal = OnStderr(std::string(folder_ / "stderr.txt"), [&] {
        // DebugCaptureStart gathers what the debug output says during the call, so its one line
        // can be told apart from anything else on the terminal.
        DebugCaptureStart();
        backend = AudioDeviceBackend();
        said = DebugCaptureTake();
        DebugCaptureStop();
    });
    // Only when SDL cannot be opened does the default fall back to null, so the test has nothing
    // to check where SDL opens.
    if (backend == "sdl") {
        GTEST_SKIP() << "this machine has a sound card";
    }
    EXPECT_EQ(backend, "null");
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // The debug output goes to stderr in the tests; nothing else may be there.
    const std::string other = terminal == said ? std::string() : terminal;
    EXPECT_EQ(other, "") << "noise on the terminal";
}

} // namespace

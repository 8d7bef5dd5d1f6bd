// What the framework's tests share: sound files made on the spot, signals awaited
// with a time limit, and a capture device per test.
#pragma once

#include <audio/audio.h>
#include <chrono>
#include <exec/exec.h>
#include <gtest/gtest.h>
#include <muimaster/mui.h>
#include <reggae/reggae.h>
#include <string>
#include <support/capture_growth.h>
#include <support/sound_check.h>
#include <support/sound_file.h>
#include <support/temp_folder.h>
#include <support/wait_for.h>

namespace mediatest {

using testsupport::TempFolder;

// A sine on every channel as host-order samples.
inline std::vector<std::int16_t> Sine(double frequency, int rate, int channels, int frames,
                                      double amplitude = 0.5)
{
    std::vector<std::int16_t> samples(std::size_t(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        const double v = amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * i / rate);
        for (int c = 0; c < channels; ++c) {
            samples[std::size_t(i) * channels + c] = static_cast<std::int16_t>(std::lround(v));
        }
    }
    return samples;
}

// Waits for any of `mask` with a time limit, so a missing signal fails the test
// instead of hanging it; takes the signals that arrived.
inline ULONG WaitSignals(ULONG mask, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    ULONG arrived = 0;
    testsupport::WaitFor([&] { return (arrived = SetSignal(0, 0) & mask) != 0; }, limit,
                         std::chrono::milliseconds(2));
    SetSignal(0, arrived);
    return arrived;
}

// The cycle of a format-choice group, found among its members.
inline Object* CycleOf(Object* group)
{
    return FindMember(group, [](Object* member) {
        return OCLASS(member)->cl_ID && std::string(OCLASS(member)->cl_ID) == MUIC_Cycle;
    });
}

// A port attribute of a framework object as a number.
template <typename T> T PortAttr(Object* obj, ULONG port, Tag attr)
{
    T value{};
    DoMethod(obj, RGM_GetPortAttr, port, attr, &value);
    return value;
}

// Each test sounds into a capture file of its own, finished when the test reads it.
class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        capture_ = folder_ / "capture.wav";
        header_ = StartCaptureDevice(capture_); // what the file holds from here on is sound
        SetSignal(0, SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D);
    }

    void TearDown() override
    {
        AudioDeviceShutdown();
        setenv("HARMOREL_AUDIO", "null", 1);
    }

    soundcheck::Sound Captured()
    {
        AudioDeviceShutdown();
        return soundcheck::ReadSound(capture_);
    }

    // Waits until the device has rendered something that is not silence.
    bool WaitUntilSounding() const { return WaitForCaptureSound(capture_, header_); }

    TempFolder folder_;
    std::string capture_;
    std::size_t header_ = 0;
};

} // namespace mediatest

/*
 * Builds the player test application, feeds PCM to its players and watches the file the capture
 * backend writes. Capture points the audio device at a file in its own temporary folder through
 * HARMOREL_AUDIO and notes how many frames the header takes. Finish closes the device before
 * reading the file back, and Samples, Runs and SoundsAt see nothing until it has. The Serve
 * helpers run the application's input through ServeUntil while polling the file's growth, so their
 * waits count frames the device rendered, not wall time.
 */
#include "player_rig.h"

#include <algorithm>
#include <audio/audio.h>
#include <cmath>
#include <cstdlib>
#include <mcc/lamp.h>
#include <muimaster/muitest.h>
#include <support/capture_growth.h>
#include <support/pcm.h>
#include <support/sound_check.h>
#include <thread>

namespace {

// Hook entry for the lamp's notification: h_Data is the rig's LampWatch, and the message points at
// the triggering state value. The value is recorded together with the calling task, so tests can
// tell which task set the lamp.
IPTR NoteLampSet(Hook* hook, APTR, APTR message)
{
    auto* watch = static_cast<LampWatch*>(hook->h_Data);
    watch->sets.push_back({*static_cast<IPTR*>(message), FindTask(nullptr)});
    return 0;
}

} // namespace

PlayerRig MakePlayerRig(int players, TagItem* playerTags)
{
    PlayerRig rig;
    rig.group = MUI_NewObject(MUIC_Group, TAG_DONE);
    for (int i = 0; i < players; ++i) {
        // Each player is created hidden, with the caller's tags chained after that tag; the array
        // only has to live for the MUI_NewObjectA call.
        TagItem tags[] = {{MUIA_ShowMe, FALSE}, {TAG_MORE, reinterpret_cast<IPTR>(playerTags)}};
        Object* player = MUI_NewObjectA(MUIC_Player, tags);
        rig.players.push_back(player);
        DoMethod(rig.group, OM_ADDMEMBER, player);
    }
    rig.lamp = MUI_NewObject(MUIC_Lamp, MUIA_ShowMe, FALSE, TAG_DONE);
    // The watch lives on the heap because the hook keeps a pointer to it. The rig is returned by
    // value, which moves the unique_ptr but leaves the LampWatch where it is.
    rig.watch = std::make_unique<LampWatch>();
    rig.watch->hook.h_Entry = NoteLampSet;
    rig.watch->hook.h_Data = rig.watch.get();
    // Every set of the lamp's state calls the hook with the new value; 3 counts the arguments that
    // follow.
    DoMethod(rig.lamp, MUIM_Notify, MUIA_Lamp_State, MUIV_EveryTime, MUIV_Notify_Self, 3,
             MUIM_CallHook, &rig.watch->hook, MUIV_TriggerValue);
    DoMethod(rig.group, OM_ADDMEMBER, rig.lamp);
    rig.window = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Playertest", WindowContents,
                               rig.group, TAG_DONE);
    rig.app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Playertest", SubWindow,
                            rig.window, TAG_DONE);
    return rig;
}

void ServeOnce(Object* app)
{
    MuiTestProcess(app);
    // The 2 ms pause after each pass keeps the polling loops in ServeUntil from spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void Load(Object* player, const std::vector<UBYTE>& pcm, ULONG rate, ULONG channels, Object* lamp,
          ULONG bits)
{
    DoMethod(player, MUIM_Player_Load, pcm.data(), pcm.size(), rate, channels, bits, lamp);
}

std::vector<UBYTE> Pattern(ULONG frames)
{
    // Four bytes per stereo frame. For frame 1, left is 12000 + 7919 % 4000 = 15919 and right is
    // -12000 - 104729 % 4000 = -12729; neighbouring frames therefore differ.
    std::vector<UBYTE> pcm(std::size_t{frames} * 4);
    for (ULONG i = 0; i < frames; ++i) {
        const auto left = static_cast<WORD>(12000 + (i * 7919) % 4000);
        const auto right = static_cast<WORD>(-12000 - static_cast<int>((i * 104729) % 4000));
        testsupport::PutBigEndian16(&pcm[4 * std::size_t{i}], left);
        testsupport::PutBigEndian16(&pcm[4 * std::size_t{i} + 2], right);
    }
    return pcm;
}

WORD SampleOf(const std::vector<UBYTE>& pcm, ULONG channels, std::size_t frame, int channel)
{
    // Byte offset is (frame * channels + channel) * 2: frame 3, channel 1 of stereo starts at byte
    // 14.
    return testsupport::BigEndian16(&pcm[(frame * channels + channel) * 2]);
}

// folder_ is declared before path_, so the folder exists when the path is built from it.
Capture::Capture() : path_(folder_ / "capture.wav")
{
    AudioDeviceShutdown();
    setenv("HARMOREL_AUDIO", ("capture:" + path_).c_str(), 1);
    // Opened now, so that a test in which nothing sounds still has a capture to read.
    AudioDeviceBackend();
    // Frames already in the file just after opening are the header; SoundedSince never looks
    // before them.
    header_ = FramesWritten();
}

Capture::~Capture()
{
    AudioDeviceShutdown();
    // Puts the backend back to null, so later tests do not write into this test's file.
    setenv("HARMOREL_AUDIO", "null", 1);
}

bool Capture::Finish()
{
    // Shutting the device down first completes the file. Anything that is not stereo at the device
    // rate is rejected, and samples_ stays as it was.
    AudioDeviceShutdown();
    const soundcheck::Sound sound = soundcheck::ReadSound(path_);
    if (!sound.ok || sound.channels != 2 || sound.rate != int(kAudioDeviceRate)) {
        return false;
    }
    samples_ = sound.samples;
    return true;
}

soundcheck::Sound Capture::AsSound() const
{
    soundcheck::Sound sound;
    sound.ok = true;
    sound.rate = int(kAudioDeviceRate);
    sound.channels = int(kAudioDeviceChannels);
    sound.samples = samples_;
    return sound;
}

std::size_t Capture::FramesWritten() const
{
    // File bytes divided by bytes per frame: with two channels, a 4000-byte file counts 1000
    // frames, header included.
    return CaptureFileSize(path_) / (kAudioDeviceChannels * sizeof(std::int16_t));
}

bool Capture::SoundedSince(std::size_t from) const
{
    // Taking the larger of from and header_ keeps header bytes from being read as sound; the
    // result is turned back into a byte offset.
    return CaptureSoundedAfter(path_, std::max(from, header_) * kAudioDeviceChannels *
                                          sizeof(std::int16_t));
}

std::vector<std::pair<std::size_t, std::size_t>> Capture::Runs() const
{
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    bool inside = false;
    for (std::size_t i = 0; i < Frames(); ++i) {
        // A frame counts as sounding if either channel is non-zero. Left-channel samples 0, 5, 5,
        // 0, 3 (right channel silent) give the runs [1, 3) and [4, 5).
        const bool sounding = samples_[2 * i] != 0 || samples_[2 * i + 1] != 0;
        if (sounding && !inside) {
            runs.push_back({i, i});
        }
        if (sounding) {
            runs.back().second = i + 1;
        }
        inside = sounding;
    }
    return runs;
}

bool ServeRendered(Object* app, const Capture& capture, std::chrono::milliseconds time)
{
    const std::size_t until =
        capture.FramesWritten() + static_cast<std::size_t>(time.count()) * kAudioDeviceRate / 1000;
    return ServeUntil(
        app, [&] { return capture.FramesWritten() >= until; }, std::chrono::seconds(30));
}

bool ServeUntilSounding(Object* app, const Capture& capture, std::size_t from)
{
    return ServeUntil(
        app, [&] { return capture.SoundedSince(from); }, std::chrono::seconds(30));
}

bool ServeUntilSilent(Object* app, const Capture& capture, std::size_t from)
{
    // First wait for the playback to start, then check 100 ms rendered slices until one holds no
    // sound.
    if (!ServeUntilSounding(app, capture, from)) {
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        // This local from shadows the parameter: each slice is checked from where the file stood
        // when that slice began.
        const std::size_t from = capture.FramesWritten();
        if (!ServeRendered(app, capture, std::chrono::milliseconds(100))) {
            return false;
        }
        if (!capture.SoundedSince(from)) {
            return true;
        }
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

// Whether the capture from frame `at` on holds `pcm` (stereo) at the 16.16 `level`.
::testing::AssertionResult SoundsAt(const Capture& capture, std::size_t at,
                                    const std::vector<UBYTE>& pcm, IPTR level)
{
    // Four bytes per stereo frame of pcm; the capture must hold all of them from frame at onward.
    const std::size_t frames = pcm.size() / 4;
    if (at + frames > capture.Frames()) {
        return ::testing::AssertionFailure() << "the capture ends before the buffer does";
    }
    // level is 16.16 fixed point: 65536 is unity gain and 32768 is half.
    const float gain = float(level) / 65536.0f;
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            const float want = std::nearbyint(float(SampleOf(pcm, 2, i, c)) * gain);
            const int got = capture.Samples()[2 * (at + i) + c];
            // A difference of one step from the rounded expected value is allowed: at half level,
            // 15919 expects 7960, so 7959 also passes.
            if (std::fabs(want - float(got)) > 1.0f) {
                return ::testing::AssertionFailure()
                       << "frame " << i << " channel " << c << ": " << got << ", want " << want;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// What the player tests share: an application whose window holds hidden players and
// a lamp that notes every set of its state, the capture backend per test, and PCM
// fixtures.
#pragma once

#include <chrono>
#include <classes/player/player.h>
#include <exec/exec.h>
#include <gtest/gtest.h>
#include <memory>
#include <muimaster/mui.h>
#include <string>
#include <support/sound_check.h>
#include <support/temp_folder.h>
#include <support/wait_for.h>
#include <vector>

// A lamp's state as set, with the task the set ran in.
struct LampSet {
    IPTR value = 0;
    Task* task = nullptr;
};

// Notes every set of a lamp's state through a notification on it, as the program
// watches its Play lamp.
struct LampWatch {
    Hook hook;
    std::vector<LampSet> sets;
};

// The application "Playertest": one window whose root group holds `players` hidden
// players and one hidden Lamp.mcc lamp. The window stays closed: the players only
// need the tree for the push queue.
struct PlayerRig {
    Object* app = nullptr;
    Object* window = nullptr;
    Object* group = nullptr;
    Object* lamp = nullptr;
    std::vector<Object*> players;
    std::unique_ptr<LampWatch> watch;
};
PlayerRig MakePlayerRig(int players, TagItem* playerTags = nullptr);

// Runs the application's input (pushed methods included) until `done` or the limit
// (half a minute unless given: only a fault takes that long, however loaded the machine).
template <typename Done>
bool ServeUntil(Object* app, Done done, std::chrono::milliseconds limit = std::chrono::seconds(30));

void Load(Object* player, const std::vector<UBYTE>& pcm, ULONG rate, ULONG channels, Object* lamp,
          ULONG bits = 16);

// Stereo 16-bit PCM whose every sample is far from zero, so a playback shows in the
// capture as one unbroken run of exactly its frames.
std::vector<UBYTE> Pattern(ULONG frames);
// The sample of `pcm` (16-bit big-endian) at frame `frame`, channel `channel`.
WORD SampleOf(const std::vector<UBYTE>& pcm, ULONG channels, std::size_t frame, int channel);

// The capture backend for one test: set up on construction, read back by Finish.
class Capture {
public:
    Capture();
    ~Capture();
    // Closes the device so the file is complete, and reads it.
    bool Finish();
    const std::vector<std::int16_t>& Samples() const { return samples_; } // stereo, 44100 Hz
    std::size_t Frames() const { return samples_.size() / 2; }
    // The samples as soundcheck reads a sound.
    soundcheck::Sound AsSound() const;
    // How far the device has written the file, in frames (its header counted in):
    // what it has rendered between two readings, in the device's own time.
    std::size_t FramesWritten() const;
    // Whether anything but silence was written past frame `from` (as FramesWritten counts).
    bool SoundedSince(std::size_t from) const;
    // [first, end) frames of each run of frames that are not silent on both channels.
    std::vector<std::pair<std::size_t, std::size_t>> Runs() const;

private:
    testsupport::TempFolder folder_;
    std::string path_;
    std::size_t header_ = 0; // the frames the file's header takes, as FramesWritten counts
    std::vector<std::int16_t> samples_;
};

// Serves the application until the device has rendered `time` more of sound: what is
// heard is counted in the device's own time, which a loaded machine lets fall behind
// the wall clock. FALSE after half a minute.
bool ServeRendered(Object* app, const Capture& capture, std::chrono::milliseconds time);
// Serves the application until something has sounded past frame `from` (as
// FramesWritten counts): a playback started after `from` has begun, however late a
// loaded machine runs it. FALSE after half a minute.
bool ServeUntilSounding(Object* app, const Capture& capture, std::size_t from);
// Serves the application until something has sounded past frame `from` and then the
// device has rendered a tenth of a second of silence: what was started after `from` has
// sounded to its end (or was stopped). FALSE after half a minute for each of the two.
bool ServeUntilSilent(Object* app, const Capture& capture, std::size_t from);

// Whether the capture from frame `at` on holds `pcm` (stereo) at the 16.16 `level`.
::testing::AssertionResult SoundsAt(const Capture& capture, std::size_t at,
                                    const std::vector<UBYTE>& pcm, IPTR level);

// ---- templates --------------------------------------------------------------------
void ServeOnce(Object* app);

template <typename Done> bool ServeUntil(Object* app, Done done, std::chrono::milliseconds limit)
{
    return testsupport::WaitFor(
        [&] {
            ServeOnce(app);
            return done();
        },
        limit, std::chrono::microseconds(0));
}

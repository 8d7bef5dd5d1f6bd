// The software mixer. Streams join and leave from any task without blocking the
// audio thread: a new stream is pushed onto a lock-free stack that the audio
// thread takes over at its next block, and a stop is a flag that the audio thread
// answers by letting go of the stream. The render lock is taken by the audio thread
// for each block; another task takes it only when the audio thread has not answered
// a stop for a long time (a stalled device), so the audio thread never waits on it
// in practice.
#pragma once

#include <atomic>
#include <audio/stream.h>
#include <cstdint>
#include <mutex>
#include <vector>

class AudioMixer {
public:
    AudioMixer();
    ~AudioMixer(); // streams still joined are freed without their `ended`

    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Any task. NULL when the stream's format is not playable.
    AudioStream* Add(const AudioStreamDesc& desc);
    // Any task but the audio thread: waits until the mixer has let go, then frees.
    void Remove(AudioStream* stream);

    // The audio thread: `frames` frames of interleaved stereo at the device's rate.
    void Render(std::int16_t* out, ULONG frames);
    // Ends every joined stream (their `ended` runs); for closing the device.
    void EndAll();

private:
    void TakeIncoming(); // with renderLock_ held
    void RenderBlock(std::int16_t* out, ULONG frames);

    std::atomic<AudioStream*> incoming_{nullptr};
    std::mutex renderLock_;
    AudioStream* active_ = nullptr; // with renderLock_ held
    std::vector<float> mix_;        // with renderLock_ held
};

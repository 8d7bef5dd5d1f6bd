// One stream of the mixer: reads its caller's PCM in place, converts it to the
// device's rate and to stereo, and adds it with its gain into the mix.
#pragma once

#include <atomic>
#include <audio/audio.h>
#include <memory>
#include <vector>

struct SRC_STATE_tag;

struct AudioStream {
    // The most frames one MixInto call is given.
    static constexpr ULONG kMaxBlock = 4096;

    // NULL when the description is not one the mixer plays.
    static AudioStream* Make(const AudioStreamDesc& desc);
    ~AudioStream();

    // Adds the next `frames` frames (or fewer at the end) to the stereo float mix;
    // true once the stream's last frame has been added. Audio thread only.
    bool MixInto(float* mix, ULONG frames);

    const AudioStreamDesc& Desc() const { return desc_; }

    // The mixer's bookkeeping. `next` links the incoming stack and then the active
    // list (written by the adding task before the hand-over, by the audio thread
    // after it). `stopRequested` is written by the stopping task and read by the
    // audio thread; `released` is written by the audio thread once it lets go of the
    // stream for good, and read by the stopping task.
    AudioStream* next = nullptr;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> released{false};

private:
    explicit AudioStream(const AudioStreamDesc& desc);
    // Reads up to `frames` source frames as floats, mono or stereo.
    ULONG ReadFrames(float* out, ULONG frames);
    bool MixDirect(float* mix, ULONG frames);
    bool MixResampled(float* mix, ULONG frames);

    AudioStreamDesc desc_;
    // Readers for the stream's sample width: into floats of the used channels, and
    // straight into the mix.
    void (*read_)(float* out, const UBYTE* p, ULONG frames, ULONG channels, ULONG used) = nullptr;
    void (*add_)(float* mix, const UBYTE* p, ULONG frames, ULONG channels, float gain) = nullptr;
    ULONG frameBytes_ = 0;
    ULONG usedChannels_ = 0; // 1 or 2
    UQUAD totalFrames_ = 0;
    UQUAD position_ = 0; // next source frame

    // Rate conversion, made only when the stream's rate differs from the device's.
    SRC_STATE_tag* converter_ = nullptr;
    double ratio_ = 1.0;
    std::vector<float> input_; // source frames waiting for the converter
    ULONG inputFrames_ = 0;
    std::vector<float> output_; // converted frames of one block
    bool converterDrained_ = false;
};

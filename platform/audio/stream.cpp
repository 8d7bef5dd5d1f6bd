/*
 * Plays one buffer of big-endian PCM as an AudioStream that the mixer adds into its float stereo
 * mix, block by block. Make checks the format and, only when the rate differs from the device's,
 * creates a linear libsamplerate converter with its input and output buffers. The constructor
 * picks read_ and add_ templates for the sample width, and MixInto chooses the direct path or the
 * resampled one depending on whether that converter exists. Sounds with more than two channels
 * become stereo through AudioMixChannels, and mono is kept as one channel until it is added to
 * both sides.
 */
#include <audio/downmix.h>
#include <audio/stream.h>
#include <cmath>
#include <cstring>
#include <samplerate.h>

namespace {

// The range of source rates that AudioFormatPlayable accepts.
constexpr ULONG kMinRate = 1000;
constexpr ULONG kMaxRate = 384000;
// Source frames handed to the converter at a time.
constexpr ULONG kConverterInput = 1024;

// Samples are read as signed and scaled into [-1, 1): 0x80 0x00 at 16 bits gives -32768, which is
// -1.0. A 24-bit sample sits in the top three bytes of a 32-bit word, so it shares the 32-bit
// divisor.
template <ULONG Bytes> inline float SampleAt(const UBYTE* p)
{
    if constexpr (Bytes == 1) {
        return static_cast<float>(static_cast<BYTE>(p[0])) * (1.0f / 128.0f);
    } else if constexpr (Bytes == 2) {
        return static_cast<float>(static_cast<WORD>((p[0] << 8) | p[1])) * (1.0f / 32768.0f);
    } else if constexpr (Bytes == 3) {
        ULONG v = (ULONG(p[0]) << 24) | (ULONG(p[1]) << 16) | (ULONG(p[2]) << 8);
        return static_cast<float>(static_cast<LONG>(v)) * (1.0f / 2147483648.0f);
    } else {
        ULONG v = (ULONG(p[0]) << 24) | (ULONG(p[1]) << 16) | (ULONG(p[2]) << 8) | p[3];
        return static_cast<float>(static_cast<LONG>(v)) * (1.0f / 2147483648.0f);
    }
}

// One frame of more than two channels, brought to stereo.
template <ULONG Bytes> inline void DownmixFrame(const UBYTE* p, ULONG channels, float* stereo)
{
    // Make admits at most kAudioMaxChannels channels, so the frame always fits.
    float frame[kAudioMaxChannels] = {};
    for (ULONG c = 0; c < channels; ++c) {
        frame[c] = SampleAt<Bytes>(p + c * Bytes);
    }
    AudioMixChannels(frame, channels, stereo, 2);
}

// Reads `frames` frames of `channels` channels as `used` channels: mono as it is,
// anything else as stereo.
template <ULONG Bytes>
void ReadInto(float* out, const UBYTE* p, ULONG frames, ULONG channels, ULONG used)
{
    const ULONG step = Bytes * channels;
    // `used` is 1 only for a mono source, so this reads each frame's one channel.
    if (used == 1) {
        for (ULONG i = 0; i < frames; ++i, p += step) {
            out[i] = SampleAt<Bytes>(p);
        }
    } else if (channels == 2) {
        for (ULONG i = 0; i < frames; ++i, p += step) {
            out[2 * i] = SampleAt<Bytes>(p);
            out[2 * i + 1] = SampleAt<Bytes>(p + Bytes);
        }
    } else {
        for (ULONG i = 0; i < frames; ++i, p += step) {
            DownmixFrame<Bytes>(p, channels, out + 2 * i);
        }
    }
}

// Adds `frames` frames straight from the source into the mix: the common case of a
// stream at the device's rate.
template <ULONG Bytes>
void AddDirect(float* mix, const UBYTE* p, ULONG frames, ULONG channels, float gain)
{
    const ULONG step = Bytes * channels;
    if (channels == 1) {
        // Mono goes at full gain to both sides, as the j mod in rule of AudioMixChannels gives.
        for (ULONG i = 0; i < frames; ++i, p += step) {
            const float s = SampleAt<Bytes>(p) * gain;
            mix[2 * i] += s;
            mix[2 * i + 1] += s;
        }
    } else if (channels == 2) {
        for (ULONG i = 0; i < frames; ++i, p += step) {
            mix[2 * i] += SampleAt<Bytes>(p) * gain;
            mix[2 * i + 1] += SampleAt<Bytes>(p + Bytes) * gain;
        }
    } else {
        for (ULONG i = 0; i < frames; ++i, p += step) {
            float stereo[2];
            DownmixFrame<Bytes>(p, channels, stereo);
            mix[2 * i] += stereo[0] * gain;
            mix[2 * i + 1] += stereo[1] * gain;
        }
    }
}

} // namespace

bool AudioFormatPlayable(ULONG channels, ULONG rate, ULONG bits)
{
    // Only whole-byte widths from one to four bytes have readers.
    const bool bitsOk = bits == 8 || bits == 16 || bits == 24 || bits == 32;
    return bitsOk && channels >= 1 && channels <= kAudioMaxChannels && rate >= kMinRate &&
           rate <= kMaxRate;
}

AudioStream* AudioStream::Make(const AudioStreamDesc& desc)
{
    // Null data with zero bytes is accepted: such a stream has no frames and ends on its first
    // block.
    if (!AudioFormatPlayable(desc.channels, desc.rate, desc.bits) || !std::isfinite(desc.gain) ||
        (!desc.data && desc.bytes > 0)) {
        return nullptr;
    }
    // A failed allocation comes back to Add as NULL rather than as an exception.
    auto* stream = new (std::nothrow) AudioStream(desc);
    if (!stream) {
        return nullptr;
    }
    // A null converter_ is what later sends MixInto down the direct path.
    if (desc.rate != kAudioDeviceRate) {
        int error = 0;
        // Linear interpolation, as the platform's own mixers do: a sinc converter
        // costs about ten times as much, which a few hundred voices cannot afford.
        stream->converter_ = src_new(SRC_LINEAR, static_cast<int>(stream->usedChannels_), &error);
        if (!stream->converter_) {
            delete stream;
            return nullptr;
        }
        // input_ holds kConverterInput frames and output_ holds kMaxBlock frames, the most MixInto
        // ever asks for.
        stream->input_.resize(kConverterInput * stream->usedChannels_);
        stream->output_.resize(kMaxBlock * stream->usedChannels_);
    }
    return stream;
}

// totalFrames_ drops a trailing partial frame. ratio_ is output over input, so a stream at half
// the device's rate gets 2.0.
AudioStream::AudioStream(const AudioStreamDesc& desc)
    : desc_(desc), frameBytes_(desc.channels * (desc.bits / 8)),
      usedChannels_(desc.channels == 1 ? 1 : 2), totalFrames_(desc.bytes / frameBytes_),
      ratio_(double(kAudioDeviceRate) / double(desc.rate))
{
    switch (desc.bits) {
    case 8:
        read_ = ReadInto<1>;
        add_ = AddDirect<1>;
        break;
    case 16:
        read_ = ReadInto<2>;
        add_ = AddDirect<2>;
        break;
    case 24:
        read_ = ReadInto<3>;
        add_ = AddDirect<3>;
        break;
    // Make admits only 8, 16, 24 and 32 bits, so this case means 32.
    default:
        read_ = ReadInto<4>;
        add_ = AddDirect<4>;
        break;
    }
}

AudioStream::~AudioStream()
{
    if (converter_) {
        src_delete(converter_);
    }
}

ULONG AudioStream::ReadFrames(float* out, ULONG frames)
{
    // A read past the end is cut to the frames that remain; the return value tells the caller how
    // many were read.
    const UQUAD left = totalFrames_ - position_;
    if (frames > left) {
        frames = static_cast<ULONG>(left);
    }
    const UBYTE* p = static_cast<const UBYTE*>(desc_.data) + position_ * frameBytes_;
    read_(out, p, frames, desc_.channels, usedChannels_);
    position_ += frames;
    return frames;
}

bool AudioStream::MixDirect(float* mix, ULONG frames)
{
    const UQUAD left = totalFrames_ - position_;
    if (frames > left) {
        frames = static_cast<ULONG>(left);
    }
    const UBYTE* p = static_cast<const UBYTE*>(desc_.data) + position_ * frameBytes_;
    add_(mix, p, frames, desc_.channels, desc_.gain);
    position_ += frames;
    // Reports the end once every frame has been added, so a stream whose last frames fill this
    // block ends in the same block.
    return position_ >= totalFrames_;
}

bool AudioStream::MixResampled(float* mix, ULONG frames)
{
    ULONG produced = 0;
    // Each pass tops up input_, converts as much as fits in the rest of this block, and keeps the
    // unread source frames for the next pass.
    while (produced < frames && !converterDrained_) {
        const ULONG room = kConverterInput - inputFrames_;
        if (room > 0 && position_ < totalFrames_) {
            inputFrames_ += ReadFrames(input_.data() + inputFrames_ * usedChannels_, room);
        }
        SRC_DATA data{};
        data.data_in = input_.data();
        data.input_frames = static_cast<long>(inputFrames_);
        data.data_out = output_.data() + produced * usedChannels_;
        data.output_frames = static_cast<long>(frames - produced);
        // Once the source is fully read, end_of_input lets the converter flush the frames it still
        // holds.
        data.end_of_input = position_ >= totalFrames_ ? 1 : 0;
        data.src_ratio = ratio_;
        if (src_process(converter_, &data) != 0) {
            converterDrained_ = true; // a converter fault ends the stream, never the mix
            break;
        }
        const ULONG used = static_cast<ULONG>(data.input_frames_used);
        // Frames the converter has not taken are moved to the front of input_; when it took them
        // all, there is nothing to move.
        if (used > 0 && used < inputFrames_) {
            std::memmove(input_.data(), input_.data() + used * usedChannels_,
                         (inputFrames_ - used) * usedChannels_ * sizeof(float));
        }
        inputFrames_ -= used;
        produced += static_cast<ULONG>(data.output_frames_gen);
        // This also stops a pass that could loop without progress.
        if (used == 0 && data.output_frames_gen == 0) {
            // Nothing moved: at the end of the input the converter is empty; before it,
            // the next block goes on.
            converterDrained_ = data.end_of_input != 0;
            break;
        }
    }
    const float gain = desc_.gain;
    const float* o = output_.data();
    // The frames produced before a drain or a fault are still mixed into this block.
    if (usedChannels_ == 1) {
        for (ULONG i = 0; i < produced; ++i) {
            mix[2 * i] += o[i] * gain;
            mix[2 * i + 1] += o[i] * gain;
        }
    } else {
        for (ULONG i = 0; i < 2 * produced; ++i) {
            mix[i] += o[i] * gain;
        }
    }
    return converterDrained_;
}

bool AudioStream::MixInto(float* mix, ULONG frames)
{
    // output_ holds kMaxBlock frames, so a longer request is cut; the mixer's blocks are never
    // longer than that.
    if (frames > kMaxBlock) {
        frames = kMaxBlock;
    }
    return converter_ ? MixResampled(mix, frames) : MixDirect(mix, frames);
}

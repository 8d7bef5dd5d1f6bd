#include "pcmconvert.h"

#include <algorithm>
#include <audio/downmix.h>
#include <cstring>
#include <memory>
#include <new>
#include <samplerate.h>
#include <vector>

namespace {

// Frames converted at a time: the float copies stay small whatever the clip's size.
constexpr ULONG kBlockFrames = 4096;
constexpr float kScale = 32768.0f;

float ReadSample(const UBYTE* p)
{
    return static_cast<float>(static_cast<int16_t>((p[0] << 8) | p[1])) / kScale;
}

void WriteSample(UBYTE* p, float value)
{
    const float scaled = std::clamp(value * kScale, -32768.0f, 32767.0f);
    const auto sample = static_cast<uint16_t>(static_cast<int16_t>(scaled));
    p[0] = static_cast<UBYTE>(sample >> 8);
    p[1] = static_cast<UBYTE>(sample & 0xFF);
}

// Reads up to kBlockFrames frames at `in`, mixed to the output's channels.
ULONG ReadBlock(const UBYTE* in, UQUAD left, ULONG inChannels, ULONG outChannels, float* out)
{
    const auto frames = static_cast<ULONG>(std::min<UQUAD>(left, kBlockFrames));
    float frame[256];
    for (ULONG f = 0; f < frames; ++f) {
        for (ULONG c = 0; c < inChannels && c < 256; ++c) {
            frame[c] = ReadSample(in + (static_cast<UQUAD>(f) * inChannels + c) * 2);
        }
        AudioMixChannels(frame, std::min<ULONG>(inChannels, 256), out + f * outChannels,
                         outChannels);
    }
    return frames;
}

struct StateDeleter {
    void operator()(SRC_STATE* state) const { src_delete(state); }
};

} // namespace

UQUAD PcmConvertedFrames(UQUAD frames, const PcmForm& from, const PcmForm& to)
{
    if (from.rate == 0 || from.rate == to.rate) {
        return frames;
    }
    return static_cast<UQUAD>((static_cast<unsigned __int128>(frames) * to.rate) / from.rate);
}

bool PcmConvert16(const UBYTE* in, UQUAD frames, const PcmForm& from, UBYTE* out, const PcmForm& to)
{
    const UQUAD wanted = PcmConvertedFrames(frames, from, to);
    const UQUAD outBytes = wanted * to.channels * 2;
    std::memset(out, 0, outBytes);
    if (from.rate == 0 || to.rate == 0 || from.channels == 0 || to.channels == 0 ||
        to.channels > 256) {
        return false;
    }
    std::vector<float> mixed;
    std::vector<float> resampled;
    try {
        mixed.resize(static_cast<std::size_t>(kBlockFrames) * to.channels);
        resampled.resize(static_cast<std::size_t>(kBlockFrames) * to.channels * 8 + to.channels);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const UQUAD inStep = static_cast<UQUAD>(from.channels) * 2;
    const UQUAD outStep = static_cast<UQUAD>(to.channels) * 2;
    UQUAD done = 0;
    auto put = [&](const float* samples, UQUAD count) {
        count = std::min(count, wanted - done);
        for (UQUAD i = 0; i < count * to.channels; ++i) {
            WriteSample(out + done * outStep + i * 2, samples[i]);
        }
        done += count;
    };
    if (from.rate == to.rate) {
        for (UQUAD read = 0; read < frames;) {
            const ULONG got = ReadBlock(in + read * inStep, frames - read, from.channels,
                                        to.channels, mixed.data());
            put(mixed.data(), got);
            read += got;
        }
        return true;
    }
    int error = 0;
    std::unique_ptr<SRC_STATE, StateDeleter> state(
        src_new(SRC_SINC_FASTEST, static_cast<int>(to.channels), &error));
    if (!state) {
        return false;
    }
    const double ratio = static_cast<double>(to.rate) / static_cast<double>(from.rate);
    // The output room per call, in frames, bounds what one block may become.
    const auto room = static_cast<long>(resampled.size() / to.channels);
    const ULONG blockIn =
        static_cast<ULONG>(std::max(1.0, std::min<double>(kBlockFrames, room / ratio - 1)));
    UQUAD read = 0;
    ULONG pending = 0; // frames of `mixed` the resampler has not taken yet
    bool ending = false;
    while (done < wanted) {
        if (pending == 0 && read < frames) {
            pending = ReadBlock(in + read * inStep, std::min<UQUAD>(frames - read, blockIn),
                                from.channels, to.channels, mixed.data());
            read += pending;
        }
        ending = read >= frames;
        SRC_DATA data = {};
        data.data_in = mixed.data() + 0;
        data.input_frames = pending;
        data.data_out = resampled.data();
        data.output_frames = room;
        data.src_ratio = ratio;
        data.end_of_input = ending ? 1 : 0;
        if (src_process(state.get(), &data) != 0) {
            return false;
        }
        if (data.input_frames_used > 0 && data.input_frames_used < pending) {
            std::memmove(mixed.data(), mixed.data() + data.input_frames_used * to.channels,
                         (pending - data.input_frames_used) * to.channels * sizeof(float));
        }
        pending -= static_cast<ULONG>(data.input_frames_used);
        put(resampled.data(), static_cast<UQUAD>(data.output_frames_gen));
        if (ending && pending == 0 && data.output_frames_gen == 0) {
            break; // the resampler has given all it had; the rest stays silent
        }
    }
    return true;
}

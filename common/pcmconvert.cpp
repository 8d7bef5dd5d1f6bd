/*
 * Converts 16-bit big-endian interleaved PCM between rates and channel counts, a fixed block at a
 * time. PieceReader walks the pieces as one stream, decodes each frame to floats and mixes it to
 * the work channel count. When the rates match, each block goes straight out; otherwise every
 * block passes through one libsamplerate state and what it returns goes out. A `put` step trims
 * each batch to the count PcmConvertedFrames promised, spreads it to the target channels and
 * encodes it back. The output is cleared first, so frames never written, and all of it on failure,
 * stay silent.
 */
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
// Bounds the per-frame float arrays kept on the stack: the reader decodes at most this many input
// channels of a frame, and a target with more is refused.
constexpr ULONG kMaxChannels = 256;
constexpr float kScale = 32768.0f;

// Big-endian: the first byte is the high one. Bytes 0x80 0x00 make -32768, which reads as -1.0,
// and 0x40 0x00 reads as 0.5.
float ReadSample(const UBYTE* p)
{
    return static_cast<float>(static_cast<int16_t>((p[0] << 8) | p[1])) / kScale;
}

void WriteSample(UBYTE* p, float value)
{
    // Clamped before the cast: 1.0 scales to 32768, one past the 16-bit range, and is written as
    // 32767 (0x7F 0xFF); the cast then truncates toward zero.
    const float scaled = std::clamp(value * kScale, -32768.0f, 32767.0f);
    const auto sample = static_cast<uint16_t>(static_cast<int16_t>(scaled));
    p[0] = static_cast<UBYTE>(sample >> 8);
    p[1] = static_cast<UBYTE>(sample & 0xFF);
}

// The pieces read in order as one stream, a block at a time, each frame brought to
// the channels the conversion works in.
class PieceReader {
public:
    PieceReader(const PcmPiece* pieces, ULONG count, ULONG channels)
        : pieces_(pieces), count_(count), channels_(channels)
    {
    }

    // Up to `frames` frames into `out` as `work` channels; how many there were.
    ULONG Read(ULONG frames, ULONG work, float* out)
    {
        // Input channels past the first 256 are stepped over by the stride, but they are not
        // decoded.
        const ULONG used = std::min(channels_, kMaxChannels);
        float frame[kMaxChannels];
        ULONG got = 0;
        while (got < frames && index_ < count_) {
            const PcmPiece& piece = pieces_[index_];
            // Takes the rest of the current piece or what the block still wants, whichever is
            // fewer; offset_ carries the position into the next call.
            const auto n =
                static_cast<ULONG>(std::min<UQUAD>(piece.frames - offset_, frames - got));
            const UBYTE* p = piece.data + offset_ * channels_ * 2;
            for (ULONG f = 0; f < n; ++f, p += channels_ * 2) {
                for (ULONG c = 0; c < used; ++c) {
                    frame[c] = ReadSample(p + c * 2);
                }
                // Each frame is mixed from its decoded channels to `work` channels, straight into
                // its slot in `out`.
                AudioMixChannels(frame, used, out + (got + f) * work, work);
            }
            got += n;
            offset_ += n;
            // A piece of zero frames gives n of 0 and is passed over here at once.
            if (offset_ >= piece.frames) {
                ++index_;
                offset_ = 0;
            }
        }
        return got;
    }

private:
    const PcmPiece* pieces_;
    ULONG count_;
    ULONG channels_;
    ULONG index_ = 0;
    UQUAD offset_ = 0; // frames of the current piece read
};

// Frees the resampler state on every return after it is made.
struct StateDeleter {
    void operator()(SRC_STATE* state) const { src_delete(state); }
};

} // namespace

UQUAD PcmConvertedFrames(UQUAD frames, const PcmForm& from, const PcmForm& to)
{
    if (from.rate == 0 || from.rate == to.rate) {
        return frames;
    }
    // The product is taken in 128 bits, so long clips at high rates do not overflow, and the
    // division rounds down: 1000 frames from 48000 to 44100 Hz become 918.
    return static_cast<UQUAD>((static_cast<unsigned __int128>(frames) * to.rate) / from.rate);
}

bool PcmConvert16(const UBYTE* in, UQUAD frames, const PcmForm& from, UBYTE* out, const PcmForm& to)
{
    const PcmPiece piece = {in, frames};
    return PcmConvertPieces16(&piece, 1, from, out, to);
}

// The resampler works in the fewer of the two channel counts: more channels are mixed
// down before it, fewer are spread after it.
bool PcmConvertPieces16(const PcmPiece* pieces, ULONG count, const PcmForm& from, UBYTE* out,
                        const PcmForm& to)
{
    UQUAD frames = 0;
    for (ULONG i = 0; i < count; ++i) {
        frames += pieces[i].frames;
    }
    const UQUAD wanted = PcmConvertedFrames(frames, from, to);
    const UQUAD outStep = static_cast<UQUAD>(to.channels) * 2;
    // Cleared before the forms are checked, so a refused call still leaves the promised frames
    // silent.
    std::memset(out, 0, wanted * outStep);
    if (from.rate == 0 || to.rate == 0 || from.channels == 0 || to.channels == 0 ||
        to.channels > kMaxChannels) {
        return false;
    }
    const ULONG work = std::min(from.channels, to.channels);
    std::vector<float> mixed;
    std::vector<float> resampled;
    try {
        mixed.resize(static_cast<std::size_t>(kBlockFrames) * work);
        // Output room of eight times the input block plus one frame; blockIn below is sized from
        // this room.
        resampled.resize(static_cast<std::size_t>(kBlockFrames) * work * 8 + work);
    } catch (const std::bad_alloc&) {
        return false;
    }
    UQUAD done = 0;
    auto put = [&](const float* samples, UQUAD got) {
        // Never more than the promised count, however much the resampler returns.
        got = std::min(got, wanted - done);
        float frame[kMaxChannels];
        for (UQUAD f = 0; f < got; ++f) {
            const float* at = samples + f * work;
            if (work != to.channels) {
                AudioMixChannels(at, work, frame, to.channels);
                at = frame;
            }
            UBYTE* p = out + (done + f) * outStep;
            for (ULONG c = 0; c < to.channels; ++c) {
                WriteSample(p + c * 2, at[c]);
            }
        }
        done += got;
    };
    PieceReader reader(pieces, count, from.channels);
    // At the same rate there is no resampler, and wanted equals frames, so each block goes
    // straight out.
    if (from.rate == to.rate) {
        while (const ULONG got = reader.Read(kBlockFrames, work, mixed.data())) {
            put(mixed.data(), got);
        }
        return true;
    }
    int error = 0;
    std::unique_ptr<SRC_STATE, StateDeleter> state(
        src_new(SRC_SINC_FASTEST, static_cast<int>(work), &error));
    if (!state) {
        return false;
    }
    const double ratio = static_cast<double>(to.rate) / static_cast<double>(from.rate);
    // The output room per call, in frames, bounds what one block may become.
    const auto room = static_cast<long>(resampled.size() / work);
    // Input per block, sized so its output fits the room: 44100 to 48000 Hz with a room of 32769
    // gives about 30110, capped at 4096; 8000 to 96000 Hz (ratio 12) gives 2729. It is at least 1.
    const ULONG blockIn =
        static_cast<ULONG>(std::max(1.0, std::min<double>(kBlockFrames, room / ratio - 1)));
    UQUAD read = 0;
    ULONG pending = 0; // frames of `mixed` the resampler has not taken yet
    while (done < wanted) {
        // A new block is read only once the resampler has taken all of the last one.
        if (pending == 0 && read < frames) {
            pending = reader.Read(static_cast<ULONG>(std::min<UQUAD>(frames - read, blockIn)), work,
                                  mixed.data());
            read += pending;
        }
        // end_of_input is set once all the input has been read, so the later calls drain what the
        // resampler still holds.
        const bool ending = read >= frames;
        SRC_DATA data = {};
        data.data_in = mixed.data();
        data.input_frames = pending;
        data.data_out = resampled.data();
        data.output_frames = room;
        data.src_ratio = ratio;
        data.end_of_input = ending ? 1 : 0;
        if (src_process(state.get(), &data) != 0) {
            return false;
        }
        // Frames the resampler left unread move to the front, so the next call starts with them.
        if (data.input_frames_used > 0 && data.input_frames_used < pending) {
            std::memmove(mixed.data(), mixed.data() + data.input_frames_used * work,
                         (pending - data.input_frames_used) * work * sizeof(float));
        }
        pending -= static_cast<ULONG>(data.input_frames_used);
        put(resampled.data(), static_cast<UQUAD>(data.output_frames_gen));
        if (ending && pending == 0 && data.output_frames_gen == 0) {
            break; // the resampler has given all it had; the rest stays silent
        }
    }
    return true;
}

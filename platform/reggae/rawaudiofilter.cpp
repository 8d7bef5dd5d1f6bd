/*
 * Reads raw signed big-endian PCM with samples of bits_/8 bytes from port 0 and delivers it from
 * port 1 as 16-bit big-endian samples, scaled by a 16.16 volume and clamped. 16-bit input at unity
 * volume is pulled straight into the caller's buffer. Any other input goes through a 4096-byte
 * chunk on the stack, one chunk at a time. `delivered_` counts output bytes for Position, and
 * Rewind zeroes it together with the source. View passes the source's view down with this filter's
 * format written over it.
 */
#include <audio/audio.h>
#include <cmath>
#include <new>
#include <reggae/rawaudiofilter.h>
#include <utility/utility.h>

namespace {

// 1.0 in 16.16 fixed point.
constexpr ULONG kUnity = 0x10000;
constexpr ULONG kChunkBytes = 4096;

// One signed big-endian sample of `bytes` bytes as a 16-bit value.
LONG Sample16(const UBYTE* p, ULONG bytes)
{
    if (bytes == 1) {
        // An 8-bit sample is moved to the top byte: -128 gives -32768 and 127 gives 32512.
        return LONG(static_cast<BYTE>(p[0])) * 256;
    }
    // For 24-bit input 0x12 0x34 0x56, only the first two bytes count, giving 0x1234.
    return static_cast<WORD>((p[0] << 8) | p[1]); // wider samples keep their top 16 bits
}

} // namespace

bool RawAudioFilter::GetPortAttr(ULONG port, IPTR attr, IPTR storage)
{
    if (port > 1) {
        return false;
    }
    switch (attr) {
    case RGA_Channels:
        return StoreULONG(storage, channels_);
    case RGA_Rate:
        return StoreULONG(storage, rate_);
    case RGA_Bits:
        // Port 0 reports the source's width, while port 1 always delivers 16.
        return StoreULONG(storage, port == 1 ? 16 : bits_);
    case RGA_Volume:
        return StoreULONG(storage, volume_);
    case RGA_PortFormat:
        return port == 1 && StoreULONG(storage, ULONG(RGF_AudioInt16));
    default:
        return false;
    }
}

bool RawAudioFilter::SetPortAttr(ULONG port, IPTR attr, IPTR value)
{
    // Port 1 delivers one format only; setting it is how callers ask for it.
    return port == 1 && attr == RGA_PortFormat && value == RGF_AudioInt16;
}

ULONG RawAudioFilter::Pull(ULONG port, UBYTE* buffer, ULONG length)
{
    if (port != 1) {
        return 0;
    }
    const ULONG inBytes = bits_ / 8;
    // An odd last byte of `length` is never filled.
    const ULONG samples = length / 2;
    if (inBytes == 2 && volume_ == kUnity) {
        // What it delivers is what it is given: 16-bit big-endian samples.
        const ULONG got = PullSource(0, buffer, samples * 2) / 2;
        delivered_ += UQUAD(got) * 2;
        return got * 2;
    }
    ULONG done = 0;
    UBYTE chunk[kChunkBytes];
    // For 24-bit input this is 4096/3 = 1365 samples per chunk.
    const ULONG perChunk = kChunkBytes / inBytes;
    while (done < samples) {
        const ULONG want = std::min(samples - done, perChunk);
        const ULONG got = PullSource(0, chunk, want * inBytes) / inBytes;
        for (ULONG i = 0; i < got; ++i) {
            LONG s = Sample16(chunk + i * inBytes, inBytes);
            if (volume_ != kUnity) {
                // For example, volume 0x8000 (0.5) turns 1000 into 500, and volume 0x20000 turns
                // 20000 into 40000, which is clamped to 32767.
                s = LONG(std::lround(double(s) * volume_ / kUnity));
                s = std::clamp<LONG>(s, -32768, 32767);
            }
            // High byte first. A value of -2 is written as 0xFF 0xFE.
            buffer[2 * (done + i)] = static_cast<UBYTE>(ULONG(s) >> 8);
            buffer[2 * (done + i) + 1] = static_cast<UBYTE>(s);
        }
        done += got;
        if (got < want) {
            break; // the end of the data; a partial last sample is dropped
        }
    }
    delivered_ += UQUAD(done) * 2;
    return done * 2;
}

bool RawAudioFilter::Position(ULONG port, UQUAD* position)
{
    if (port != 1) {
        return false;
    }
    *position = delivered_;
    return true;
}

bool RawAudioFilter::View(ULONG port, PcmView& view)
{
    const Link source = SourceOf(0);
    // The source fills in the view first, and then its format fields are replaced by what this
    // filter describes.
    if (port != 1 || !source.node || !source.node->View(source.port, view)) {
        return false;
    }
    view.channels = channels_;
    view.rate = rate_;
    view.bits = bits_;
    view.volume = volume_;
    return true;
}

void RawAudioFilter::Rewind(ULONG port)
{
    if (port == 1) {
        RewindSource(0);
        delivered_ = 0;
    }
}

MediaNode* MakeRawAudioFilter(TagItem* tags, LONG* error)
{
    // The defaults are 2 channels, the device rate, 16 bits and unity volume. AudioFormatPlayable
    // rejects any combination the device cannot play.
    const ULONG channels = ULONG(GetTagData(RGA_Channels, 2, tags));
    const ULONG rate = ULONG(GetTagData(RGA_Rate, kAudioDeviceRate, tags));
    const ULONG bits = ULONG(GetTagData(RGA_Bits, 16, tags));
    const ULONG volume = ULONG(GetTagData(RGA_Volume, kUnity, tags));
    if (!AudioFormatPlayable(channels, rate, bits)) {
        *error = RGERR_UNSUPPORTED_AUDIO;
        return nullptr;
    }
    auto* node = new (std::nothrow) RawAudioFilter(channels, rate, bits, volume);
    if (!node) {
        *error = RGERR_NO_MEMORY;
    }
    return node;
}

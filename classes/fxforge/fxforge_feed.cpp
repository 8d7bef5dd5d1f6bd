// The samples of another form fed into the running take, each kept with what it became
// in the take's form. An instrument feeds the same sample at every hit, and its
// conversion (a sinc resampler over the whole sample) costs some forty times the
// mixing: it is made at the sample's first feed of the take and taken again at the
// next. A sample is known again by its bytes, not by where they lie: a sender may
// change a buffer in place (a piano renders its keys anew into the same pool).
#include "fxforge_private.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr ULONG kTakeRate = 44100;
constexpr ULONG kTakeChannels = 2;
constexpr ULONG kSampleBytes = 2;
// At most this many samples a take, in at most this many bytes of copies: nine pads
// and the 72 keys of a piano fit; past it the least recently fed goes first.
constexpr ULONG kMaxCopies = 128;
constexpr ULONG kMaxCopyBytes = 64 * 1024 * 1024;

void Forget(FxforgeData* data, FxforgeFeedCopy& copy)
{
    FreePooled(data->pool, copy.source, copy.length);
    FreePooled(data->pool, copy.converted, copy.convertedBytes);
    data->feedCopyBytes -= copy.length + copy.convertedBytes;
    copy = FxforgeFeedCopy{};
}

FxforgeFeedCopy* Find(FxforgeData* data, const UBYTE* bytes, ULONG length, const PcmForm& from)
{
    for (ULONG i = 0; i < kMaxCopies; ++i) {
        FxforgeFeedCopy& copy = data->feedCopies[i];
        if (copy.source != nullptr && copy.length == length && PcmSameForm(copy.form, from) &&
            std::memcmp(copy.source, bytes, length) == 0) {
            return &copy;
        }
    }
    return nullptr;
}

// A free entry, once the least recently fed have gone to make room for `bytes`.
FxforgeFeedCopy* MakeRoom(FxforgeData* data, ULONG bytes)
{
    for (;;) {
        FxforgeFeedCopy* free = nullptr;
        FxforgeFeedCopy* oldest = nullptr;
        for (ULONG i = 0; i < kMaxCopies; ++i) {
            FxforgeFeedCopy& copy = data->feedCopies[i];
            if (copy.source == nullptr) {
                free = free != nullptr ? free : &copy;
            } else if (oldest == nullptr || copy.lastFeed < oldest->lastFeed) {
                oldest = &copy;
            }
        }
        if (free != nullptr && data->feedCopyBytes + bytes <= kMaxCopyBytes) {
            return free;
        }
        if (oldest == nullptr) {
            return nullptr;
        }
        Forget(data, *oldest);
    }
}

FxforgeFeedCopy* Make(FxforgeData* data, const UBYTE* bytes, ULONG length, const PcmForm& from)
{
    const PcmForm to{kTakeRate, kTakeChannels};
    const UQUAD frames = length / (UQUAD{from.channels} * kSampleBytes);
    const UQUAD convertedBytes =
        PcmConvertedFrames(frames, from, to) * kTakeChannels * kSampleBytes;
    if (frames == 0 || convertedBytes == 0 || length + convertedBytes > kMaxCopyBytes) {
        return nullptr;
    }
    FxforgeFeedCopy* copy = MakeRoom(data, static_cast<ULONG>(length + convertedBytes));
    if (copy == nullptr) {
        return nullptr;
    }
    auto* source = static_cast<UBYTE*>(AllocPooled(data->pool, length));
    auto* converted = static_cast<UBYTE*>(AllocPooled(data->pool, ULONG(convertedBytes)));
    if (source == nullptr || converted == nullptr ||
        !PcmConvert16(bytes, frames, from, converted, to)) {
        FreePooled(data->pool, source, length);
        FreePooled(data->pool, converted, ULONG(convertedBytes));
        return nullptr;
    }
    std::memcpy(source, bytes, length);
    *copy = {from, length, source, converted, static_cast<ULONG>(convertedBytes), 0};
    data->feedCopyBytes += copy->length + copy->convertedBytes;
    return copy;
}

} // namespace

const FxforgeFeedCopy* FxforgeFeedCopyOf(FxforgeData* data, const UBYTE* bytes, ULONG length,
                                         const PcmForm& from)
{
    if (data->feedCopies == nullptr) {
        data->feedCopies = static_cast<FxforgeFeedCopy*>(
            AllocPooled(data->pool, kMaxCopies * sizeof(FxforgeFeedCopy)));
        if (data->feedCopies == nullptr) {
            return nullptr;
        }
    }
    FxforgeFeedCopy* copy = Find(data, bytes, length, from);
    if (copy == nullptr) {
        copy = Make(data, bytes, length, from);
    }
    if (copy != nullptr) {
        copy->lastFeed = ++data->feedCount;
    }
    return copy;
}

void FxforgeFreeFeedCopies(FxforgeData* data)
{
    if (data->feedCopies == nullptr) {
        return;
    }
    for (ULONG i = 0; i < kMaxCopies; ++i) {
        if (data->feedCopies[i].source != nullptr) {
            Forget(data, data->feedCopies[i]);
        }
    }
    FreePooled(data->pool, data->feedCopies, kMaxCopies * sizeof(FxforgeFeedCopy));
    data->feedCopies = nullptr;
    data->feedCount = 0;
}

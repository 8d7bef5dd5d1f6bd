#include "laneclips.h"

#include <classes/sound/sound.h>

namespace {

constexpr ULONG kSampleBytes = LANECLIP_BITS / 8;

} // namespace

LaneClip ReadLaneClip(Object* clip)
{
    IPTR data = 0, length = 0, rate = 0, channels = 0, bits = 0;
    GetAttr(MUIA_Sound_Data, clip, &data);
    GetAttr(MUIA_Sound_Length, clip, &length);
    GetAttr(MUIA_Sound_Rate, clip, &rate);
    GetAttr(MUIA_Sound_Channels, clip, &channels);
    GetAttr(MUIA_Sound_Bits, clip, &bits);
    LaneClip info;
    info.data = reinterpret_cast<const UBYTE*>(data);
    info.length = static_cast<ULONG>(length);
    info.form = {static_cast<ULONG>(rate), static_cast<ULONG>(channels)};
    info.bits = static_cast<ULONG>(bits);
    return info;
}

bool LaneClipUsable(const LaneClip& clip)
{
    return clip.data != nullptr && clip.bits == LANECLIP_BITS && clip.form.rate != 0 &&
           clip.form.channels != 0;
}

UQUAD LaneFrameBytes(const PcmForm& form)
{
    return UQUAD{form.channels} * kSampleBytes;
}

UQUAD LaneClipFrames(const LaneClip& clip)
{
    return clip.length / LaneFrameBytes(clip.form);
}

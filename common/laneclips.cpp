/*
 * Reads a clip's sound and form through the caller's attribute tags and derives its count of whole
 * frames. WidenToLaneForm folds those forms over a lane's usable clips.
 */
#include "laneclips.h"

#include <algorithm>

namespace {

constexpr ULONG kSampleBytes = LANECLIP_BITS / 8;

} // namespace

LaneClip ReadLaneClip(Object* clip, const LaneClipTags& tags)
{
    IPTR data = 0, length = 0, rate = 0, channels = 0, bits = 0;
    GetAttr(tags.data, clip, &data);
    GetAttr(tags.length, clip, &length);
    GetAttr(tags.rate, clip, &rate);
    GetAttr(tags.channels, clip, &channels);
    GetAttr(tags.bits, clip, &bits);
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
    // Integer division drops a partial frame: 10 bytes of 16-bit stereo, at 4 bytes a frame, give
    // 2 frames.
    return clip.length / LaneFrameBytes(clip.form);
}

void WidenToLaneForm(Object* lane, const LaneClipTags& tags, PcmForm* form, bool* found)
{
    ForEachLaneClip(lane, tags, [&](const LaneClip& clip) {
        // Rate and channels are widened separately, so a 44100 Hz mono clip and a 22050 Hz stereo
        // clip give 44100 Hz stereo.
        form->rate = *found ? std::max(form->rate, clip.form.rate) : clip.form.rate;
        form->channels = *found ? std::max(form->channels, clip.form.channels) : clip.form.channels;
        *found = true;
    });
}

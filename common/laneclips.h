// The clips of a track lane as the track mixer plays them and the exporter mixes
// them: each clip's 16-bit sound with its form, read through the attributes the
// caller names (the clip class's own).
#pragma once

#include <common/pcmconvert.h>
#include <muimaster/mui.h>
#include <vector>

// Every clip of a lane holds 16-bit samples.
constexpr ULONG LANECLIP_BITS = 16;

// The attributes a clip answers its sound and form to.
struct LaneClipTags {
    Tag data;   // the samples
    Tag length; // bytes of the samples
    Tag rate;   // Hz
    Tag channels;
    Tag bits; // bits per sample
};

struct LaneClip {
    const UBYTE* data = nullptr;
    ULONG length = 0; // bytes of `data`
    PcmForm form = {};
    ULONG bits = 0;
};

LaneClip ReadLaneClip(Object* clip, const LaneClipTags& tags);
// A clip without sound or form, or of another sample width, says nothing that can
// be joined or mixed.
bool LaneClipUsable(const LaneClip& clip);
UQUAD LaneFrameBytes(const PcmForm& form);
// Only whole frames of a clip count: a stray byte at its end would shift every clip
// after it by a channel.
UQUAD LaneClipFrames(const LaneClip& clip);

// Calls `each` with every usable clip of a lane, in lane order.
template <typename Each> void ForEachLaneClip(Object* lane, const LaneClipTags& tags, Each each)
{
    ForEachMember(lane, [&](Object* member) {
        const LaneClip clip = ReadLaneClip(member, tags);
        if (LaneClipUsable(clip)) {
            each(clip);
        }
    });
}

// Widens `form` to the highest rate and the most channels of the lane's clips, the form
// in which none of them loses the top of its sound or a side. While `found` is FALSE
// the first clip sets the form as it stands; it is TRUE once the lane, or one widened
// before into the same form, had a clip.
void WidenToLaneForm(Object* lane, const LaneClipTags& tags, PcmForm* form, bool* found);

// Clips of a lane that follow each other in one form. Converted to another form as one
// stream, they join as they sound one after the other: converted one by one, each
// would begin and end on its own and click at every seam.
struct LaneRun {
    PcmForm form = {};
    std::vector<PcmPiece> pieces;
    UQUAD frames = 0;
};

// Calls `each` with every run of clips of one form of a lane, in lane order.
template <typename Each> void ForEachLaneRun(Object* lane, const LaneClipTags& tags, Each each)
{
    LaneRun run;
    ForEachLaneClip(lane, tags, [&](const LaneClip& clip) {
        if (!run.pieces.empty() && !PcmSameForm(run.form, clip.form)) {
            each(static_cast<const LaneRun&>(run));
            run = LaneRun{};
        }
        run.form = clip.form;
        const UQUAD frames = LaneClipFrames(clip);
        run.pieces.push_back({clip.data, frames});
        run.frames += frames;
    });
    if (!run.pieces.empty()) {
        each(static_cast<const LaneRun&>(run));
    }
}

// The frames the lane's clips take in `form`, each run of clips of one form converted
// as one stream.
inline UQUAD LaneFramesIn(Object* lane, const LaneClipTags& tags, const PcmForm& form)
{
    UQUAD frames = 0;
    ForEachLaneRun(lane, tags, [&](const LaneRun& run) {
        frames += PcmConvertedFrames(run.frames, run.form, form);
    });
    return frames;
}

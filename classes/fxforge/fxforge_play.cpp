// Playback of the tracks that are on: each track's clips joined into one buffer,
// every buffer as long as the longest track, one voice player per track, started one
// after another once every join is done. The players sound together; nothing here
// mixes. The joins alone run on several threads, within the Play method.
#include "fxforge_private.h"

#include <algorithm>
#include <classes/player/player.h>
#include <classes/sound/sound.h>
#include <common/laneclips.h>
#include <common/pcmconvert.h>
#include <common/soundloader.h>
#include <cstring>
#include <new>
#include <span>
#include <vector>

namespace {

// A joined track is held to what a loaded sound may be: its length is 32-bit.
constexpr UQUAD kMaxLength = SOUNDLOAD_MAX_BYTES;
constexpr ULONG kBits = LANECLIP_BITS;

// One track as Play sees it: the form it plays in, its own frames, and its buffer of
// `bytes`, padded with silence to the longest track's duration.
struct TrackPlan {
    bool on = false;
    bool hasClips = false;
    PcmForm form = {};
    UQUAD frames = 0;
    UQUAD bytes = 0;
    SharedPcm* buffer = nullptr; // NULL for a track of no length
};

// A track plays at the highest rate and the most channels of its clips, as the export
// mixes them, its clips of other forms converted to that. A track without clips takes
// the form of the last track that has some, else that of its previous play.
void PlanForms(const FxforgeData* data, TrackPlan* plans)
{
    const PcmForm* lastForm = nullptr;
    for (ULONG track = 0; track < FXFORGE_TRACKS; ++track) {
        TrackPlan& plan = plans[track];
        plan.on = data->trackSelected[track] != 0;
        if (!plan.on) {
            continue;
        }
        plan.form = {data->playRate[track], data->playChannels[track]};
        WidenToLaneForm(data->trackLanes[track], SOUND_CLIP_TAGS, &plan.form, &plan.hasClips);
        if (plan.hasClips) {
            lastForm = &plan.form;
        }
    }
    for (ULONG track = 0; track < FXFORGE_TRACKS; ++track) {
        if (plans[track].on && !plans[track].hasClips && lastForm != nullptr) {
            plans[track].form = *lastForm;
        }
    }
}

// Every track on is padded to the duration of the longest. FALSE when a padded
// track does not fit a 32-bit length.
bool PlanLengths(const FxforgeData* data, TrackPlan* plans)
{
    const TrackPlan* longest = nullptr;
    for (ULONG track = 0; track < FXFORGE_TRACKS; ++track) {
        TrackPlan& plan = plans[track];
        if (!plan.on) {
            continue;
        }
        plan.frames = LaneFramesIn(data->trackLanes[track], SOUND_CLIP_TAGS, plan.form);
        // Durations compared as frames / rate, without division.
        if (plan.form.rate != 0 &&
            (longest == nullptr ||
             static_cast<unsigned __int128>(plan.frames) * longest->form.rate >=
                 static_cast<unsigned __int128>(longest->frames) * plan.form.rate)) {
            longest = &plan;
        }
    }
    for (TrackPlan& plan : std::span(plans, FXFORGE_TRACKS)) {
        if (!plan.on) {
            continue;
        }
        UQUAD frames = plan.frames;
        if (longest != nullptr && longest->form.rate != 0) {
            const auto scaled = static_cast<unsigned __int128>(longest->frames) * plan.form.rate;
            const auto padded =
                static_cast<UQUAD>((scaled + longest->form.rate - 1) / longest->form.rate);
            frames = std::max(frames, padded);
        }
        const auto bytes = static_cast<unsigned __int128>(frames) * LaneFrameBytes(plan.form);
        if (bytes > kMaxLength) {
            return false;
        }
        plan.bytes = static_cast<UQUAD>(bytes);
    }
    return true;
}

// All buffers or none: a Play that cannot have them all plays nothing.
bool AllocBuffers(TrackPlan* plans)
{
    for (ULONG track = 0; track < FXFORGE_TRACKS; ++track) {
        TrackPlan& plan = plans[track];
        if (!plan.on || plan.bytes == 0) {
            continue;
        }
        plan.buffer = SharedPcmNew(static_cast<ULONG>(plan.bytes));
        if (plan.buffer == nullptr) {
            for (ULONG made = 0; made < track; ++made) {
                SharedPcmRelease(plans[made].buffer);
                plans[made].buffer = nullptr;
            }
            return false;
        }
    }
    return true;
}

// One piece of the joins: bytes of a clip copied to their place in a track's buffer,
// or a run of clips of another form converted into it (whole: a resampler goes on
// from clip to clip).
struct JoinPiece {
    const UBYTE* from = nullptr;
    UBYTE* to = nullptr;
    UQUAD bytes = 0;           // a copy's
    std::vector<PcmPiece> run; // a conversion's clips; empty for a copy
    PcmForm fromForm = {};
    PcmForm toForm = {};
};

// Copies are cut into pieces of this size, so that the threads end together.
constexpr UQUAD kPieceBytes = UQUAD{1} << 20;

void RunPiece(const JoinPiece& piece)
{
    if (piece.run.empty()) {
        std::memcpy(piece.to, piece.from, piece.bytes);
    } else {
        PcmConvertPieces16(piece.run.data(), static_cast<ULONG>(piece.run.size()), piece.fromForm,
                           piece.to, piece.toForm);
    }
}

// Calls `each` with the pieces of every track's join: its clips back to back from the
// start; the buffer's cleared memory is the silence after them.
template <typename Each>
void ForEachPiece(const FxforgeData* data, const TrackPlan* plans, Each each)
{
    for (ULONG track = 0; track < FXFORGE_TRACKS; ++track) {
        const TrackPlan& plan = plans[track];
        if (!plan.on || plan.buffer == nullptr) {
            continue;
        }
        UQUAD offset = 0;
        ForEachLaneRun(data->trackLanes[track], SOUND_CLIP_TAGS, [&](const LaneRun& run) {
            const UQUAD bytes =
                PcmConvertedFrames(run.frames, run.form, plan.form) * LaneFrameBytes(plan.form);
            if (offset + bytes > plan.bytes) {
                return;
            }
            UBYTE* to = plan.buffer->data + offset;
            if (!PcmSameForm(run.form, plan.form)) {
                each(JoinPiece{
                    .to = to, .run = run.pieces, .fromForm = run.form, .toForm = plan.form});
            } else {
                for (const PcmPiece& clip : run.pieces) {
                    const UQUAD clipBytes = clip.frames * LaneFrameBytes(plan.form);
                    for (UQUAD done = 0; done < clipBytes; done += kPieceBytes) {
                        each(JoinPiece{.from = clip.data + done,
                                       .to = to + done,
                                       .bytes = std::min(kPieceBytes, clipBytes - done)});
                    }
                    to += clipBytes;
                }
            }
            offset += bytes;
        });
    }
}

// Every track's join, on as many processors as there are: the copy into new memory
// is most of what Play costs, and all of it comes before the first player starts.
// Short of memory for the list of pieces, the main task joins them alone.
void JoinTracks(const FxforgeData* data, const TrackPlan* plans)
{
    std::vector<JoinPiece> pieces;
    try {
        ForEachPiece(data, plans, [&](JoinPiece&& piece) { pieces.push_back(std::move(piece)); });
    } catch (const std::bad_alloc&) {
        pieces = {};
        ForEachPiece(data, plans, [](JoinPiece&& piece) { RunPiece(piece); });
        return;
    }
    ExecRunParallel(static_cast<ULONG>(pieces.size()), 0, [&](ULONG i) { RunPiece(pieces[i]); });
}

// The player holds the new buffer while it is loaded and while it plays; the mixer
// holds it until the track's next Play, so the previous one goes as soon as its
// player has let go of it too.
void StartTrack(FxforgeData* data, ULONG track, const TrackPlan& plan)
{
    Object* player = data->trackPlayers[track];
    data->playRate[track] = plan.form.rate;
    data->playChannels[track] = plan.form.channels;
    data->playBits[track] = kBits;
    if (player != nullptr) {
        SetAttrs(player, MUIA_Player_Volume, data->trackVolumes[track], MUIA_Player_Shared,
                 plan.buffer, TAG_DONE);
        DoMethod(player, MUIM_Player_Load, plan.buffer != nullptr ? plan.buffer->data : nullptr,
                 static_cast<IPTR>(plan.bytes), plan.form.rate, plan.form.channels, kBits,
                 data->playLamp);
        DoMethod(player, MUIM_Player_Play);
    }
    SharedPcmRelease(data->playBuffers[track]);
    data->playBuffers[track] = plan.buffer;
}

// Joined tracks that do not fit a 32-bit length, or no memory to join them.
constexpr CONST_STRPTR kTooLargeText = "The sound file is too large to be loaded !";
constexpr CONST_STRPTR kNoMemoryText = "Not enough memory to load the sound file !";

void Refuse(Object* obj, FxforgeData* data, CONST_STRPTR text)
{
    FxforgeRequest(obj, text);
    FxforgeLampOff(data->playLamp);
    FxforgeLampOff(data->recordLamp);
    data->playing = 0;
}

} // namespace

IPTR FxforgePlay(Class* cl, Object* obj, Msg msg)
{
    FxforgeData* data = FxforgeInst(cl, obj);
    if (FxforgeFirstTrackOn(data) < 0) {
        Refuse(obj, data, kNoTrackText);
        return DoSuperMethodA(cl, obj, msg);
    }
    if (data->playing != 0) {
        return DoSuperMethodA(cl, obj, msg);
    }
    TrackPlan plans[FXFORGE_TRACKS];
    PlanForms(data, plans);
    if (!PlanLengths(data, plans)) {
        Refuse(obj, data, kTooLargeText);
        return DoSuperMethodA(cl, obj, msg);
    }
    if (!AllocBuffers(plans)) {
        Refuse(obj, data, kNoMemoryText);
        return DoSuperMethodA(cl, obj, msg);
    }
    data->playing = 1;
    JoinTracks(data, plans);
    for (ULONG track = 0; track < FXFORGE_TRACKS; ++track) {
        if (plans[track].on) {
            StartTrack(data, track, plans[track]);
        }
    }
    return DoSuperMethodA(cl, obj, msg);
}

void FxforgeReleasePlayBuffers(FxforgeData* data)
{
    if (data->playBuffers == nullptr) {
        return;
    }
    for (ULONG track = 0; track < FXFORGE_TRACKS; ++track) {
        SharedPcmRelease(data->playBuffers[track]);
        data->playBuffers[track] = nullptr;
    }
}

// Ending a running take into a clip comes first here once recording exists.
IPTR FxforgeStop(Class* cl, Object* obj, Msg msg)
{
    FxforgeData* data = FxforgeInst(cl, obj);
    FxforgeEndTake(obj, data);
    data->playing = 0;
    for (ULONG track = 0; track < FXFORGE_TRACKS; ++track) {
        DoMethod(data->trackPlayers[track], MUIM_Player_Stop);
    }
    return DoSuperMethodA(cl, obj, msg);
}

// Sound files into clips: a file chosen in the "Add music file..." requester or
// dropped on the main window is decoded whole and cut into eight clip views at the
// end of the first track that is on.
#include "fxforge_private.h"

#include <algorithm>
#include <classes/sound/sound.h>
#include <common/filerequest.h>
#include <common/loadfailure.h>
#include <common/soundloader.h>

namespace {

constexpr ULONG kClipsPerFile = 8;
constexpr ULONG kDropPathSize = 250;
constexpr ULONG kRequestPathSize = 200;
constexpr ULONG kHundredthsPerSecond = 100; // a clip is 100 pixels per second wide
constexpr ULONG kMinClipWidth = 1;

// ---- The gauge --------------------------------------------------------------------
// It counts in LONG, which every loaded sound's size fits (SOUNDLOAD_MAX_BYTES).

void GaugeSet(Object* gauge, Tag attr, IPTR value)
{
    if (gauge != nullptr) {
        SetAttrs(gauge, attr, value, TAG_DONE);
    }
}

void GaugeDone(Object* gauge)
{
    GaugeSet(gauge, MUIA_Gauge_Current, 0);
    GaugeSet(gauge, MUIA_Gauge_InfoText, reinterpret_cast<IPTR>(""));
}

// The Ogg route reports its decoding.
void ProgressStart(APTR context, ULONG size)
{
    GaugeSet(static_cast<Object*>(context), MUIA_Gauge_Max, size);
    GaugeSet(static_cast<Object*>(context), MUIA_Gauge_InfoText,
             reinterpret_cast<IPTR>("Decode data..."));
}

void ProgressAdvance(APTR context, ULONG position)
{
    GaugeSet(static_cast<Object*>(context), MUIA_Gauge_Current, position);
}

// ---- The split ---------------------------------------------------------------------

// Eight clips of whole frames; the last takes what the others leave, so the eight
// joined are the decoded sound, byte for byte.
struct Split {
    ULONG clipBytes;
    ULONG lastBytes;
    ULONG width; // pixels, each clip
};

// Every clip is at least a pixel wide, so that even a clip of a few frames can be
// reached to play or remove it; only a sound of fewer than eight frames, which has
// no frame for every clip, is refused.
bool MakeSplit(const LoadedSound& sound, Split* split)
{
    const ULONG frameBytes = sound.channels * (sound.bits / 8);
    if (frameBytes == 0 || sound.rate == 0) {
        return false;
    }
    const ULONG frames = sound.length / frameBytes;
    if (frames < kClipsPerFile) {
        return false;
    }
    // Hundredths of a second from the frames actually there, whatever the route.
    const UQUAD hundredths = static_cast<UQUAD>(frames) * kHundredthsPerSecond / sound.rate;
    split->width = std::max(static_cast<ULONG>(hundredths / kClipsPerFile), kMinClipWidth);
    split->clipBytes = frames / kClipsPerFile * frameBytes;
    split->lastBytes = sound.length - (kClipsPerFile - 1) * split->clipBytes;
    return true;
}

Object* NewClip(Object* obj, FxforgeData* data, ULONG track, const LoadedSound& sound,
                PcmBufferDesc* desc, ULONG width, ULONG number)
{
    return MUI_NewObject(
        MUIC_Sound, MUIA_FillArea, TRUE, MUIA_Area_Value8042A9C7, TRUE, MUIA_Background,
        FXFORGE_CLIP_BACKGROUND, MUIA_Sound_Data, desc, MUIA_Sound_Frames, sound.frames,
        MUIA_Sound_Channels, sound.channels, MUIA_Sound_Bits, sound.bits, MUIA_Sound_Rate,
        sound.rate, MUIA_Sound_Volume, data->trackVolumes[track], MUIA_Sound_Name, sound.formatName,
        MUIA_Sound_Width, width, MUIA_Sound_Owner, obj, MUIA_Sound_Filter, data->filter,
        MUIA_Sound_ClipNumber, number, MUIA_Sound_Lane, data->trackLanes[track], MUIA_Sound_Height,
        FXFORGE_CLIP_HEIGHT, TAG_DONE);
}

// A clip that could not take its copy of the sound is made all the same, silent: it
// counts as one that could not be made.
bool HoldsItsPiece(Object* clip, const PcmBufferDesc& desc)
{
    if (clip == nullptr) {
        return false;
    }
    IPTR length = 0;
    GetAttr(MUIA_Sound_Length, clip, &length);
    return length == desc.Length;
}

void DisposeClips(Object* const (&clips)[kClipsPerFile])
{
    for (Object* clip : clips) {
        MUI_DisposeObject(clip);
    }
}

// All eight clips are made before the lane sees any of them: a clip that cannot be
// made, or cannot hold its piece, leaves the lane as it was.
void AddClips(Object* obj, FxforgeData* data, ULONG track, const LoadedSound& sound,
              CONST_STRPTR path)
{
    Split split;
    Object* lane = data->trackLanes[track];
    if (lane == nullptr) {
        return;
    }
    if (!MakeSplit(sound, &split)) {
        TellLoadFailure(obj, _win(obj), path, SOUNDLOAD_TOO_SHORT);
        return;
    }
    Object* gauge = data->gauge;
    GaugeSet(gauge, MUIA_Gauge_Max, sound.length);
    Object* clips[kClipsPerFile] = {};
    for (ULONG p = 0; p < kClipsPerFile; ++p) {
        PcmBufferDesc desc = {sound.data + static_cast<UQUAD>(split.clipBytes) * p,
                              p + 1 < kClipsPerFile ? split.clipBytes : split.lastBytes};
        GaugeSet(gauge, MUIA_Gauge_Current, split.clipBytes * p);
        GaugeSet(gauge, MUIA_Gauge_InfoText, reinterpret_cast<IPTR>("Process..."));
        clips[p] =
            NewClip(obj, data, track, sound, &desc, split.width, data->clipCounters[track] + p);
        if (!HoldsItsPiece(clips[p], desc)) {
            DisposeClips(clips);
            TellLoadFailure(obj, _win(obj), path, SOUNDLOAD_NO_MEMORY);
            return;
        }
    }
    if (DoMethod(lane, MUIM_Group_InitChange) == 0) {
        DisposeClips(clips);
        return;
    }
    for (Object* clip : clips) {
        DoMethod(lane, OM_ADDMEMBER, clip);
    }
    data->clipCounters[track] += kClipsPerFile;
    GaugeDone(gauge);
    DoMethod(lane, MUIM_Group_ExitChange);
}

void LoadIntoTrack(Object* obj, FxforgeData* data, CONST_STRPTR path)
{
    GaugeSet(data->gauge, MUIA_Gauge_InfoText, reinterpret_cast<IPTR>("Load data..."));
    const SoundLoadProgress progress = {ProgressStart, ProgressAdvance, data->gauge};
    LoadedSound sound = {};
    const SoundLoadResult result =
        LoadSoundFile(path, SOUNDLOAD_TRACKMIXER, nullptr, &sound, &progress);
    if (result != SOUNDLOAD_OK) {
        TellLoadFailure(obj, _win(obj), path, result);
    } else {
        const LONG track = FxforgeFirstTrackOn(data);
        if (track < 0) {
            FxforgeRequest(obj, kNoTrackLoadedText);
        } else {
            AddClips(obj, data, static_cast<ULONG>(track), sound, path);
        }
        FreeLoadedSound(&sound);
    }
    GaugeDone(data->gauge);
}

} // namespace

IPTR FxforgeLoad(Class* cl, Object* obj, Msg msg)
{
    FxforgeData* data = FxforgeInst(cl, obj);
    const auto* load = reinterpret_cast<FxforgeLoadMsg*>(msg);
    if (FxforgeFirstTrackOn(data) < 0) {
        FxforgeRequest(obj, kNoTrackText);
    } else if (load->Path != nullptr) {
        FxforgeBusy(obj, TRUE);
        LoadIntoTrack(obj, data, load->Path);
        FxforgeBusy(obj, FALSE);
    }
    return DoSuperMethodA(cl, obj, msg);
}

// The dropped icon's whole path, or nothing: a path that does not fit is refused
// rather than cut into the name of another file.
IPTR FxforgeDropFile(Class* cl, Object* obj, Msg msg)
{
    const auto* drop = reinterpret_cast<FxforgeDropFileMsg*>(msg);
    char path[kDropPathSize] = {};
    if (drop->Name != nullptr && NameFromLock(drop->Lock, path, kDropPathSize) &&
        AddPart(path, drop->Name, kDropPathSize)) {
        DoMethod(obj, MUIM_Fxforge_Load, path);
    } else {
        TellLoadFailure(obj, _win(obj), drop->Name, SOUNDLOAD_NAME_TOO_LONG);
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR FxforgeAddFile(Class* cl, Object* obj, Msg msg)
{
    FxforgeData* data = FxforgeInst(cl, obj);
    char path[kRequestPathSize] = {};
    const LONG result =
        FileRequest("Add music file...", 0, "#?.(wav|aiff|mp3|ogg)", data->requesterDrawer, path,
                    data->requesterDrawer, data->requesterFile, data->requesterFile);
    if (result == FILEREQUEST_CHOSEN) {
        FxforgeBusy(obj, TRUE);
        DoMethod(obj, MUIM_Fxforge_Load, path);
        FxforgeBusy(obj, FALSE);
    } else if (result == FILEREQUEST_TOO_LONG) {
        TellLoadFailure(obj, _win(obj), "", SOUNDLOAD_NAME_TOO_LONG);
    }
    return DoSuperMethodA(cl, obj, msg);
}

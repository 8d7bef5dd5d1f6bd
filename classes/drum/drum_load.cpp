// A pad's sound: decoded whole by the system's loader (the media framework, then
// vorbisfile for Ogg), trimmed by tenths of a second on whole frames, and handed to
// the ten voices in one shared buffer. A pad takes the new path, sample and format
// only once the new sound is there: a failed load leaves pad, voices, picture and
// recorder with the previous sound, is told, and the path string shows the sound
// that still plays.
#include "drum_private.h"

#include <classes/player/player.h>
#include <common/boundedtext.h>
#include <common/filerequest.h>
#include <common/loadfailure.h>
#include <common/soundloader.h>
#include <cstring>
#include <dos/dos.h>
#include <intuition/intuition.h>

namespace {

constexpr ULONG kTrimStepsPerSecond = 10;
constexpr ULONG kSampleBytes = 2;
constexpr ULONG kRequestPathSize = 200;
constexpr CONST_STRPTR kRequestTitle = "Open sound file...";
constexpr CONST_STRPTR kRequestPattern = "#?.(wav|aiff|mp3|ogg)";

bool PathFits(CONST_STRPTR path)
{
    return path != nullptr && std::strlen(path) < DRUM_PATH_SIZE;
}

// The bytes of `steps` tenths of a second, on whole frames; never negative.
UQUAD TrimBytes(LONG steps, ULONG rate, ULONG frameBytes)
{
    if (steps <= 0) {
        return 0;
    }
    return UQUAD(steps) * (rate / kTrimStepsPerSecond) * frameBytes;
}

struct Cut {
    UQUAD start; // bytes
    UQUAD end;
};

// FALSE when the trims together cut the whole sound: nothing would be left to play.
bool CutLeavesSound(const LoadedSound& sound, LONG trimStart, LONG trimEnd, Cut* cut)
{
    const ULONG frameBytes = sound.channels * kSampleBytes;
    cut->start = TrimBytes(trimStart, sound.rate, frameBytes);
    cut->end = TrimBytes(trimEnd, sound.rate, frameBytes);
    return cut->start + cut->end < sound.length;
}

// The decoded sound with its trims cut off, at the start of a cleared buffer of the
// whole decoded length: the sample keeps its length, the cut ends as silence. NULL
// when memory is short.
SharedPcm* Trimmed(const LoadedSound& sound, const Cut& cut)
{
    SharedPcm* pcm = SharedPcmNew(sound.length);
    if (pcm == nullptr) {
        return nullptr;
    }
    std::memcpy(pcm->data, sound.data + cut.start, sound.length - cut.start - cut.end);
    return pcm;
}

void LoadVoices(DrumData* data)
{
    for (ULONG voice = 0; voice < DRUM_VOICES; ++voice) {
        SetAttrs(data->voices[voice], MUIA_Player_Volume, data->volume, TAG_DONE);
    }
    for (ULONG voice = 0; voice < DRUM_VOICES; ++voice) {
        Object* player = data->voices[voice];
        if (player == nullptr) {
            continue;
        }
        SetAttrs(player, MUIA_Player_Shared, data->shared, TAG_DONE);
        DoMethod(player, MUIM_Player_Load, data->data, data->length, data->rate, data->channels,
                 data->bits, nullptr);
    }
}

// The pad takes the new sample; the voices hold the old one while they play it.
void Adopt(DrumData* data, SharedPcm* pcm, const LoadedSound& sound, CONST_STRPTR path)
{
    if (path != data->path) {
        CopyBounded(data->path, path, DRUM_PATH_SIZE);
    }
    SharedPcmRelease(data->shared);
    data->shared = pcm;
    data->data = pcm->data;
    data->length = pcm->length;
    data->rate = sound.rate;
    data->channels = sound.channels;
    data->bits = sound.bits;
}

// SOUNDLOAD_OK when the pad holds the new sample.
SoundLoadResult DrumLoadSound(DrumData* data, CONST_STRPTR path)
{
    if (!PathFits(path)) {
        return SOUNDLOAD_NAME_TOO_LONG;
    }
    if (data->path == nullptr || data->voices == nullptr) {
        return SOUNDLOAD_NO_MEMORY;
    }
    LoadedSound sound{};
    SoundLoadResult result = LoadSoundFile(path, SOUNDLOAD_DRUM, nullptr, &sound);
    if (result != SOUNDLOAD_OK) {
        return result;
    }
    result = SOUNDLOAD_NO_MEMORY;
    Cut cut{};
    if (sound.channels != 0 && sound.bits == 16) {
        if (!CutLeavesSound(sound, data->trimStart, data->trimEnd, &cut)) {
            result = SOUNDLOAD_TRIMMED_AWAY;
        } else if (SharedPcm* pcm = Trimmed(sound, cut)) {
            Adopt(data, pcm, sound, path);
            result = SOUNDLOAD_OK;
        }
    }
    FreeLoadedSound(&sound);
    return result;
}

void Busy(Object* obj, const DrumData* data, BOOL busy)
{
    if (data->shown) {
        SetWindowPointer(_window(obj), WA_BusyPointer, busy, TAG_DONE);
    }
}

// A new path that fails is told to the user; a reload of the pad's own path (a new
// volume or trim) only to the debug output, the pad playing on as it was. The path
// string goes back to the sound that plays: the string's own notification, which
// asked for this load, does not fire again for it. An emptied path names no file:
// nothing is told. (An empty path with a name too long is a requester's choice.)
void TellFailure(Object* obj, DrumData* data, CONST_STRPTR path, SoundLoadResult why)
{
    const bool named = path != nullptr && path[0] != '\0';
    if (named || (path != nullptr && why == SOUNDLOAD_NAME_TOO_LONG)) {
        const bool reload = named && data->path != nullptr &&
                            (path == data->path || std::strcmp(path, data->path) == 0);
        TellLoadFailure(obj, data->shown ? _win(obj) : nullptr, path, why, reload ? FALSE : TRUE);
    }
    if (data->pathObject != nullptr && data->path != nullptr && data->path[0] != '\0') {
        SetAttrs(data->pathObject, MUIA_String_Contents, data->path, TAG_DONE);
    }
}

// Loads the path, and on success puts it into the settings' path string too.
LONG LoadAndShow(Object* obj, DrumData* data, CONST_STRPTR path)
{
    const LONG loaded = DoMethod(obj, MUIM_Drum_Load, path) != 0 ? 1 : 0;
    if (loaded == 1 && data->pathObject != nullptr) {
        SetAttrs(data->pathObject, MUIA_String_Contents, path, TAG_DONE);
    }
    return loaded;
}

} // namespace

void DrumTakeCopy(DrumData* data, const UBYTE* bytes, ULONG length)
{
    if (bytes == nullptr || length == 0) {
        return;
    }
    SharedPcm* pcm = SharedPcmNew(length);
    if (pcm == nullptr) {
        return;
    }
    std::memcpy(pcm->data, bytes, length);
    SharedPcmRelease(data->shared);
    data->shared = pcm;
    data->data = pcm->data;
    data->length = length;
}

// Answers 1 when the new sound was loaded (the superclass's answer is not needed by
// anyone), so that a drop or the requester knows whether to show the new path.
IPTR DrumLoad(Class* cl, Object* obj, Msg msg)
{
    DrumData* data = DrumInst(cl, obj);
    CONST_STRPTR path = reinterpret_cast<DrumLoadMsg*>(msg)->Path;
    Busy(obj, data, TRUE);
    const SoundLoadResult result = DrumLoadSound(data, path);
    if (result == SOUNDLOAD_OK) {
        DrumRenderPad(data);
        MUI_Redraw(obj, MADF_DRAWOBJECT);
        LoadVoices(data);
    }
    Busy(obj, data, FALSE);
    if (result != SOUNDLOAD_OK) {
        TellFailure(obj, data, path, result);
    }
    DoSuperMethodA(cl, obj, msg);
    return result == SOUNDLOAD_OK ? 1 : 0;
}

// A drop whose full path does not fit the path block is refused.
IPTR DrumDropped(Class* cl, Object* obj, Msg msg)
{
    DrumData* data = DrumInst(cl, obj);
    const auto* drop = reinterpret_cast<DrumDroppedMsg*>(msg);
    auto* path = static_cast<STRPTR>(AllocVecPooled(data->pool, DRUM_PATH_SIZE));
    if (path != nullptr && drop->Name != nullptr &&
        NameFromLock(drop->Lock, path, DRUM_PATH_SIZE) != 0 &&
        AddPart(path, drop->Name, DRUM_PATH_SIZE)) {
        KPrintF(" App Msg: %s\n", path);
        LoadAndShow(obj, data, path);
    } else if (drop->Name != nullptr) {
        TellFailure(obj, data, drop->Name, SOUNDLOAD_NAME_TOO_LONG);
    }
    if (path != nullptr) {
        FreeVecPooled(data->pool, path);
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR DrumOpen(Class* cl, Object* obj, Msg msg)
{
    DrumData* data = DrumInst(cl, obj);
    auto* path = static_cast<STRPTR>(AllocVecPooled(data->pool, kRequestPathSize));
    const LONG chosen = path != nullptr
                            ? FileRequest(kRequestTitle, 0, kRequestPattern, data->drawer, path,
                                          data->drawer, data->file, data->file)
                            : FILEREQUEST_NO_REQUESTER;
    if (chosen == FILEREQUEST_CHOSEN) {
        LoadAndShow(obj, data, path);
    } else if (chosen == FILEREQUEST_TOO_LONG) {
        TellFailure(obj, data, "", SOUNDLOAD_NAME_TOO_LONG);
    }
    if (path != nullptr) {
        FreeVecPooled(data->pool, path);
    }
    return DoSuperMethodA(cl, obj, msg);
}

// A pad's sound: decoded whole by the system's loader (the media framework, then
// vorbisfile for Ogg), trimmed by tenths of a second on whole frames, and handed to
// the ten voices in one shared buffer. A pad takes the new path, sample and format
// only once the new sound is there: a failed load leaves pad, voices, picture and
// recorder with the previous sound.
#include "drum_private.h"

#include <classes/player/player.h>
#include <common/boundedtext.h>
#include <common/filerequest.h>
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

// The decoded sound with its trims cut off, at the start of a cleared buffer of the
// whole decoded length: the sample keeps its length, the cut ends as silence. Trims
// that cut it all leave a silent sample. NULL when memory is short.
SharedPcm* Trimmed(const LoadedSound& sound, LONG trimStart, LONG trimEnd)
{
    SharedPcm* pcm = SharedPcmNew(sound.length);
    if (pcm == nullptr) {
        return nullptr;
    }
    const ULONG frameBytes = sound.channels * kSampleBytes;
    const UQUAD cutStart = TrimBytes(trimStart, sound.rate, frameBytes);
    const UQUAD cutEnd = TrimBytes(trimEnd, sound.rate, frameBytes);
    if (cutStart + cutEnd < sound.length) {
        const UQUAD keep = sound.length - cutStart - cutEnd;
        std::memcpy(pcm->data, sound.data + cutStart, keep);
    }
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

// 1 when the pad holds the new sample, else 0.
LONG DrumLoadSound(DrumData* data, CONST_STRPTR path)
{
    if (!PathFits(path) || data->path == nullptr || data->voices == nullptr) {
        return 0;
    }
    LoadedSound sound{};
    if (LoadSoundFile(path, SOUNDLOAD_DRUM, nullptr, &sound) != SOUNDLOAD_OK) {
        return 0;
    }
    LONG result = 0;
    if (sound.channels != 0 && sound.bits == 16) {
        if (SharedPcm* pcm = Trimmed(sound, data->trimStart, data->trimEnd)) {
            Adopt(data, pcm, sound, path);
            result = 1;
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
    const LONG loaded = DrumLoadSound(data, path);
    if (loaded == 1) {
        DrumRenderPad(data);
        MUI_Redraw(obj, MADF_DRAWOBJECT);
        LoadVoices(data);
    }
    Busy(obj, data, FALSE);
    DoSuperMethodA(cl, obj, msg);
    return loaded;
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
    if (path != nullptr &&
        FileRequest(kRequestTitle, 0, kRequestPattern, data->drawer, path, data->drawer, data->file,
                    data->file) == FILEREQUEST_CHOSEN) {
        LoadAndShow(obj, data, path);
    }
    if (path != nullptr) {
        FreeVecPooled(data->pool, path);
    }
    return DoSuperMethodA(cl, obj, msg);
}

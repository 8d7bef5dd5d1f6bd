// Loading the piano's sound: from a path, or chosen with the file requester. Only a
// stereo sound whose keys fit in memory becomes the source; any other leaves the
// source and keys as they were, is told, and the path object shows the sound that
// plays again.
#include "pi_private.h"

#include <common/loadfailure.h>
#include <common/soundloader.h>
#include <cstring>
#include <intuition/intuition.h>

namespace {

constexpr CONST_STRPTR kRequestTitle = "Add music file...";
constexpr CONST_STRPTR kRequestPattern = "#?.(wav|aiff|mp3|ogg)";
constexpr LONG kLoadMode = 0;
constexpr ULONG kPathBufferSize = 200;
// Every key is a copy of the whole sound (stereo 16-bit, as the source is), and all 72
// are held at once: they are kept within the most the studio loads as one sound, 2 GB.
// So a source may have 29,826,161 bytes, 7,456,540 frames: 2 min 49 s at 44100 Hz.
constexpr ULONG kMaxSourceBytes = SOUNDLOAD_MAX_BYTES / PI_RENDERED_KEYS;

// The piano window while it is open, else no window.
Object* OpenWindowOf(Object* obj)
{
    Object* window = _win(obj);
    IPTR open = FALSE;
    if (window != nullptr) {
        GetAttr(MUIA_Window_Open, window, &open);
    }
    return open ? window : nullptr;
}

void BusyPointer(Object* obj, BOOL busy)
{
    if (_window(obj) != nullptr) {
        SetWindowPointer(_window(obj), WA_BusyPointer, busy, TAG_DONE);
    }
}

// Keeps the path of the sound that now plays.
void KeepSoundPath(PiData* data, CONST_STRPTR path)
{
    const auto size = static_cast<ULONG>(std::strlen(path) + 1);
    auto* kept = static_cast<STRPTR>(AllocPooled(data->pool, size));
    if (kept == nullptr) {
        return; // the path object keeps what it shows
    }
    std::memcpy(kept, path, size);
    if (data->soundPath != nullptr) {
        FreePooled(data->pool, data->soundPath, data->soundPathSize);
    }
    data->soundPath = kept;
    data->soundPathSize = size;
}

SoundLoadResult LoadSound(PiData* data, CONST_STRPTR path)
{
    if (data->pool == nullptr) {
        return SOUNDLOAD_NO_MEMORY;
    }
    LoadedSound sound{};
    const SoundLoadResult result = LoadSoundFile(path, SOUNDLOAD_PIANO, data->pool, &sound);
    if (result != SOUNDLOAD_OK) {
        return result;
    }
    if (sound.length > kMaxSourceBytes) {
        FreeLoadedSound(&sound);
        return SOUNDLOAD_TOO_LONG_FOR_KEYS;
    }
    if (data->source != nullptr) {
        FreePooled(data->pool, data->source, data->sourceAllocated);
    }
    data->source = sound.data;
    data->sourceSize = sound.length;
    data->sourceAllocated = sound.allocated;
    data->channels = 2;
    data->rate = sound.rate;
    data->bits = sound.bits;
    KeepSoundPath(data, path);
    return SOUNDLOAD_OK;
}

} // namespace

BOOL PiLoadPath(Object* obj, PiData* data, CONST_STRPTR path)
{
    const SoundLoadResult result = LoadSound(data, path);
    if (result == SOUNDLOAD_OK) {
        RenderKeySamples(obj, data);
        return TRUE;
    }
    TellLoadFailure(obj, OpenWindowOf(obj), path, result);
    // The path object is set back once the notification that may have sent this
    // load has run to its end, with every copy of the path it makes.
    if (data->pathObject != nullptr && data->soundPath != nullptr && _app(obj) != nullptr) {
        DoMethod(_app(obj), MUIM_Application_PushMethod, obj, 1, MUIM_Pi_ShowSoundPath);
    }
    return FALSE;
}

IPTR PiShowSoundPath(Class* cl, Object* obj, Msg msg)
{
    auto* data = InstData<PiData>(cl, obj);
    if (data->pathObject != nullptr && data->soundPath != nullptr) {
        data->showingPath = TRUE;
        SetAttrs(data->pathObject, MUIA_String_Contents, data->soundPath, TAG_DONE);
        data->showingPath = FALSE;
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR PiAddFile(Class* cl, Object* obj, Msg msg)
{
    auto* data = InstData<PiData>(cl, obj);
    auto* path = static_cast<STRPTR>(
        data->pool != nullptr ? AllocPooled(data->pool, kPathBufferSize) : nullptr);
    if (path != nullptr) {
        const LONG chosen = FileRequest(kRequestTitle, kLoadMode, kRequestPattern, data->drawer,
                                        path, data->drawer, data->file, data->file);
        if (chosen == FILEREQUEST_CHOSEN) {
            // The sound is loaded first and its path shown only when it loaded: a
            // file that cannot be used is told once and never stands in the path.
            BusyPointer(obj, TRUE);
            if (DoMethod(obj, MUIM_Pi_Load, path) != 0 && data->pathObject != nullptr) {
                SetAttrs(data->pathObject, MUIA_String_Contents, path, TAG_DONE);
            }
            BusyPointer(obj, FALSE);
        } else if (chosen == FILEREQUEST_TOO_LONG) {
            TellLoadFailure(obj, OpenWindowOf(obj), "", SOUNDLOAD_NAME_TOO_LONG);
        }
        FreePooled(data->pool, path, kPathBufferSize);
    }
    return DoSuperMethodA(cl, obj, msg);
}

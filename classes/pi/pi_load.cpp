// Loading the piano's sound: from a path, or chosen with the file requester. Only a
// stereo sound becomes the source; any other leaves the source and keys as they were.
#include "pi_private.h"

#include <common/soundloader.h>
#include <cstring>
#include <intuition/intuition.h>

namespace {

constexpr CONST_STRPTR kStereoOnlyText = "Only stereo files can be processed !";
constexpr CONST_STRPTR kRequestTitle = "Add music file...";
constexpr CONST_STRPTR kRequestPattern = "#?.(wav|aiff|mp3|ogg)";
constexpr LONG kLoadMode = 0;
constexpr ULONG kPathBufferSize = 200;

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

void Tell(Object* obj, CONST_STRPTR text)
{
    MUI_Request(_app(obj), OpenWindowOf(obj), 0, nullptr, "Ok", "%s", text);
}

void BusyPointer(Object* obj, BOOL busy)
{
    if (_window(obj) != nullptr) {
        SetWindowPointer(_window(obj), WA_BusyPointer, busy, TAG_DONE);
    }
}

} // namespace

BOOL PiLoadSound(Object* obj, PiData* data, CONST_STRPTR path)
{
    if (data->pool == nullptr) {
        return FALSE;
    }
    LoadedSound sound{};
    const SoundLoadResult result = LoadSoundFile(path, SOUNDLOAD_PIANO, data->pool, &sound);
    if (result == SOUNDLOAD_WRONG_CHANNELS) {
        Tell(obj, kStereoOnlyText);
        return FALSE;
    }
    if (result != SOUNDLOAD_OK) {
        // A sound too large for the piano, or no memory for it, is told; a file that
        // is no sound at all is passed over in silence.
        if (CONST_STRPTR text = SoundLoadErrorText(result)) {
            Tell(obj, text);
        }
        return FALSE;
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
    return TRUE;
}

IPTR PiAddFile(Class* cl, Object* obj, Msg msg)
{
    auto* data = InstData<PiData>(cl, obj);
    auto* path = static_cast<STRPTR>(
        data->pool != nullptr ? AllocPooled(data->pool, kPathBufferSize) : nullptr);
    if (path != nullptr) {
        if (FileRequest(kRequestTitle, kLoadMode, kRequestPattern, data->drawer, path, data->drawer,
                        data->file, data->file) == FILEREQUEST_CHOSEN) {
            BusyPointer(obj, TRUE);
            if (data->pathObject != nullptr) {
                SetAttrs(data->pathObject, MUIA_String_Contents, path, TAG_DONE);
            }
            DoMethod(obj, MUIM_Pi_Load, path);
            BusyPointer(obj, FALSE);
        }
        FreePooled(data->pool, path, kPathBufferSize);
    }
    return DoSuperMethodA(cl, obj, msg);
}

// The 72 key samples: the source pitch-shifted by the filter, key k by (k - 36) x 100
// cents, each loaded into its voice. The gauge shows the progress.
//
// A key sample lives in a shared buffer that the key's voice holds as well: a voice
// that still plays when the keys are rendered anew keeps its old sample until it has
// finished with it, and the voices are stopped before the old samples are let go.
// A key whose request fails stays silent: its voice gets no sample.
#include "pi_private.h"

#include <classes/player/player.h>
#include <common/pitchrequest.h>
#include <cstring>

namespace {

constexpr CONST_STRPTR kProgressText = "Process sound...";
constexpr LONG kCentsPerKey = 100;

void ShowProgress(PiData* data, LONG key, CONST_STRPTR text)
{
    if (data->gauge != nullptr) {
        SetAttrs(data->gauge, MUIA_Gauge_Current, key, MUIA_Gauge_InfoText, text, TAG_DONE);
    }
}

// The filter's result for `key`, copied into a shared buffer, or NULL.
SharedPcm* Shift(PiData* data, LONG key)
{
    if (data->filter == nullptr) {
        return nullptr;
    }
    DoMethod(data->filter, MUIM_Filterprocess_PitchShift, data->source, data->sourceSize,
             data->rate, data->channels, data->bits, (key - PI_SOURCE_KEY) * kCentsPerKey,
             data->segment, data->search);
    IPTR size = 0;
    IPTR result = 0;
    GetAttr(MUIA_Filterprocess_ResultSize, data->filter, &size);
    GetAttr(MUIA_Filterprocess_ResultData, data->filter, &result);
    KPrintF("Outsize: %ld\n", static_cast<long>(size));
    if (result == 0 || size == 0) {
        return nullptr;
    }
    SharedPcm* shared = SharedPcmNew(static_cast<ULONG>(size));
    if (shared != nullptr) {
        std::memcpy(shared->data, reinterpret_cast<const void*>(result), size);
    }
    return shared;
}

void RenderKey(PiData* data, LONG key)
{
    ShowProgress(data, key, kProgressText);
    SharedPcm* shared = Shift(data, key);
    data->keyShared[key] = shared;
    data->keyBuffers[key] = shared != nullptr ? shared->data : nullptr;
    data->keySizes[key] = shared != nullptr ? shared->length : 0;
    Object* voice = data->voices[key];
    if (voice != nullptr) {
        SetAttrs(voice, MUIA_Player_Volume, data->level, MUIA_Player_Shared, shared, TAG_DONE);
        DoMethod(voice, MUIM_Player_Load, data->keyBuffers[key], data->keySizes[key], data->rate,
                 data->channels, data->bits, nullptr);
    }
}

} // namespace

void PiReleaseKeys(PiData* data)
{
    if (data->voices == nullptr || data->keyShared == nullptr) {
        return;
    }
    for (LONG i = 0; i < PI_VOICES; ++i) {
        if (data->voices[i] != nullptr) {
            DoMethod(data->voices[i], MUIM_Player_Stop);
        }
    }
    for (LONG i = 0; i < PI_RENDERED_KEYS; ++i) {
        SharedPcmRelease(data->keyShared[i]);
        data->keyShared[i] = nullptr;
        data->keyBuffers[i] = nullptr;
        data->keySizes[i] = 0;
    }
}

void RenderKeySamples(Object* obj, PiData* data)
{
    ShowProgress(data, 0, "");
    PiReleaseKeys(data);
    if (data->voices != nullptr && data->keyShared != nullptr) {
        for (LONG key = 0; key < PI_RENDERED_KEYS; ++key) {
            RenderKey(data, key);
        }
    }
    ShowProgress(data, 0, "");
}

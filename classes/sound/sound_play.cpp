// The play body of a clip, in its "Soundplayer" process: a fresh chain of the media
// framework over the clip's own copy for every play, taken down again when the
// sound has ended or a stop (or the clip's disposal) arrived. The body touches
// nothing of the main task's: no window, no application, no owner.
#include "sound_private.h"

#include <common/mediachain.h>
#include <reggae/reggae.h>

namespace {

// Plays the filter's sound to its end or until CTRL-C; nothing when no output can
// be made or joined.
void PlayThrough(Object* filter)
{
    Object* output = NewObject(nullptr, kAudioOutputClass, TAG_DONE);
    if (output != nullptr && ReggaeConnect(filter, kFilterOutput, output, 0, nullptr) != 0) {
        DoMethod(output, RGM_SignalAtEnd, FindTask(nullptr), SIGBREAKB_CTRL_D);
        DoMethod(output, RGM_Start);
        Wait(SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D);
    }
    DisposeObject(output);
}

} // namespace

IPTR PlayBody(Class* cl, Object* obj, Msg msg)
{
    const SoundData* data = InstData<SoundData>(cl, obj);
    UQUAD length = data->length; // read by the stream while it lives
    Object* stream = NewObject(nullptr, kMemoryStreamClass, RGA_MemoryAddress, data->data,
                               RGA_MemoryLength, &length, TAG_DONE);
    if (stream == nullptr) {
        return 0;
    }
    const LONG volume = __atomic_load_n(&data->volume, __ATOMIC_RELAXED);
    Object* filter =
        NewObject(nullptr, kRawAudioFilterClass, RGA_Channels, data->channels, RGA_Rate, data->rate,
                  RGA_Bits, data->bits, RGA_Volume, GainOf(volume), TAG_DONE);
    if (filter != nullptr) {
        DoMethod(filter, RGM_SetPortAttr, kFilterOutput, RGA_PortFormat, RGF_AudioInt16);
        if (ReggaeConnect(stream, 0, filter, 0, nullptr) != 0) {
            PlayThrough(filter);
        }
    }
    DisposeObject(filter);
    DisposeObject(stream);
    return 0;
}

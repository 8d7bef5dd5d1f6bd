// The audio device: one software mixer that every playing stream joins. The
// device runs at 44100 Hz, stereo, 16 bits; a stream keeps its own rate, channel
// count and gain and is converted on the way.
//
// The backend is chosen by HARMOREL_AUDIO when the device opens:
//   default (or unset)  the sound card through SDL2; without one, the null backend
//   null                silent, paced in real time
//   capture:FILE        paced in real time, writes what sounds to FILE as a WAV file
//                       (44100 Hz, stereo, 16 bits), complete once the device closes
#pragma once

#include <exec/types.h>

constexpr ULONG kAudioDeviceRate = 44100;
constexpr ULONG kAudioDeviceChannels = 2;
constexpr ULONG kAudioMaxChannels = 16;

// Whether the mixer plays sound of this form: 1 to kAudioMaxChannels channels,
// 1000 to 384000 Hz, 8, 16, 24 or 32 bits.
bool AudioFormatPlayable(ULONG channels, ULONG rate, ULONG bits);

struct AudioStreamDesc {
    // Interleaved signed big-endian PCM, read in place: it must stay valid and
    // unchanged until AudioStreamStop has returned.
    const void* data = nullptr;
    UQUAD bytes = 0;
    ULONG channels = 2;            // 1..16; a mono stream sounds on both sides, more than
                                   // two are mixed down to stereo (downmix.h)
    ULONG rate = kAudioDeviceRate; // Hz, 1000..384000
    ULONG bits = 16;               // 8, 16, 24 or 32
    float gain = 1.0f;             // linear
    // Runs once on the audio thread after the stream's last frame has sounded;
    // never after AudioStreamStop has returned. It must not block.
    void (*ended)(void* user) = nullptr;
    void* user = nullptr;
};

struct AudioStream;

// Joins the mixer (opening the device first if needed). NULL when the format is
// not one the mixer plays.
AudioStream* AudioStreamStart(const AudioStreamDesc& desc);
// Leaves the mixer, playing or ended, and frees the stream. When it returns the
// mixer reads nothing of the stream's data any more.
void AudioStreamStop(AudioStream* stream);

// The backend in use: "sdl", "null" or "capture" (opens the device if needed).
const char* AudioDeviceBackend();
// Closes the device: a capture file is finished, streams still playing end (their
// `ended` runs). The next use opens the device again as HARMOREL_AUDIO says then.
void AudioDeviceShutdown();

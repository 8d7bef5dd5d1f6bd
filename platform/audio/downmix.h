// The one way the studio brings a frame of one channel count to another: the audio
// device's streams, the recorder's feed and the mix-down all call it, so a sound of
// more than two channels is heard as it is recorded and exported.
//
// The studio holds every sound in one order of channels, the one WAV files use: for a
// count of channels, AudioStudioPosition tells where each channel stands (three are
// FL FR FC, six FL FR FC LFE BL BR, eight FL FR FC LFE BL BR SL SR). The loaders bring
// a file of another order into it once, as they read it (AudioToStudioOrder).
//
// More channels in than out: each input channel goes where it stands. A front channel
// goes to its side; the centre, and a surround that has no place of its own, go at
// -3 dB to both sides or to their side; the LFE is left out unless the output has one.
// The sum is scaled down so that full-scale input on every channel cannot clip
// (stereo to mono is the mean of both). As many or fewer in: output channel j repeats
// input j mod in (mono sounds on both sides).
#pragma once

#include <exec/types.h>

// Where a channel stands, in the order of WAV's channel mask.
enum class AudioPosition : UBYTE {
    FrontLeft,
    FrontRight,
    FrontCentre,
    Lfe,
    BackLeft,
    BackRight,
    FrontLeftOfCentre,
    FrontRightOfCentre,
    BackCentre,
    SideLeft,
    SideRight,
    TopCentre,
    TopFrontLeft,
    TopFrontCentre,
    TopFrontRight,
    TopBackLeft,
    TopBackCentre,
    TopBackRight,
    Unknown, // beyond the positions WAV names: heard in the middle
};

// Where channel `index` of a sound of `channels` channels stands in the studio's order.
AudioPosition AudioStudioPosition(ULONG channels, ULONG index);

// `frames` frames of 16-bit big-endian PCM whose channels stand at `positions` are put
// into the studio's order for the same count, in place. A position the studio's order
// lacks for that count goes where the down-mix would put it (a side surround on the
// back one, a front centre onto both fronts); nothing changes for a file in the
// studio's order already. `channels` is 1..kAudioMaxChannels.
void AudioToStudioOrder(UBYTE* pcm, UQUAD frames, const AudioPosition* positions, ULONG channels);

// One frame of `inChannels` samples to `outChannels` samples (1..256 each).
void AudioMixChannels(const float* in, ULONG inChannels, float* out, ULONG outChannels);

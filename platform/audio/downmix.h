// The one way the studio brings a frame of one channel count to another: the audio
// device's streams, the recorder's feed and the mix-down all call it, so a sound of
// more than two channels is heard as it is recorded and exported.
//
// More channels in than out: output channel j is the mean of the input channels k
// with k mod out == j (stereo to mono is the mean of both; six channels to stereo
// give left the mean of 0, 2 and 4, right that of 1, 3 and 5). As many or fewer in:
// output channel j repeats input j mod in (mono sounds on both sides).
#pragma once

#include <exec/types.h>

inline void AudioMixChannels(const float* in, ULONG inChannels, float* out, ULONG outChannels)
{
    if (inChannels <= outChannels) {
        for (ULONG j = 0; j < outChannels; ++j) {
            out[j] = in[j % inChannels];
        }
        return;
    }
    for (ULONG j = 0; j < outChannels; ++j) {
        float sum = 0.0f;
        ULONG count = 0;
        for (ULONG k = j; k < inChannels; k += outChannels) {
            sum += in[k];
            ++count;
        }
        out[j] = sum / static_cast<float>(count);
    }
}

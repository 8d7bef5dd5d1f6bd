// Sound of one form made into another: 16-bit signed big-endian interleaved PCM from
// one rate and channel count to another, resampled with libsamplerate and mixed
// channel by channel as the audio device mixes them (audio/downmix.h), never
// reinterpreted. Used wherever pieces of different forms are joined into one buffer.
#pragma once

#include <exec/types.h>

struct PcmForm {
    ULONG rate;     // Hz
    ULONG channels; // 1 or more
};

inline bool PcmSameForm(const PcmForm& a, const PcmForm& b)
{
    return a.rate == b.rate && a.channels == b.channels;
}

// Sound of one form that plays on from one piece to the next: a track's clips.
struct PcmPiece {
    const UBYTE* data;
    UQUAD frames;
};

// The frames that `frames` frames of `from` become in `to`.
UQUAD PcmConvertedFrames(UQUAD frames, const PcmForm& from, const PcmForm& to);

// Writes exactly PcmConvertedFrames(frames, from, to) frames of `to` into `out`
// (the tail silent should the resampler give fewer). FALSE when a form is not
// usable or the resampler cannot be made; `out` is then all silence.
bool PcmConvert16(const UBYTE* in, UQUAD frames, const PcmForm& from, UBYTE* out,
                  const PcmForm& to);
// The same for pieces that follow each other, converted as one stream: no seam
// where one piece ends and the next begins. `out` takes PcmConvertedFrames of
// their frames together.
bool PcmConvertPieces16(const PcmPiece* pieces, ULONG count, const PcmForm& from, UBYTE* out,
                        const PcmForm& to);

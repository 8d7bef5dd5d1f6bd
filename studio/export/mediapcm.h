// The program's own PCM functions over the media framework: the pitch filter's
// temporary AIFF file and its result, and the exporter's saved mix. Each runs in the
// calling task (the main task) and returns when its work is done.
#pragma once

#include <exec/types.h>
#include <intuition/classes.h>

// How a PCM buffer is laid out: 16-bit signed big-endian interleaved samples.
struct AudioFormat {
    ULONG rate; // Hz
    ULONG channels;
    ULONG bits; // per sample
};

// A decoded result kept in a pool: the pitch filter's result and resultBytes.
struct AudioResult {
    APTR pool;       // where the buffer comes from (cleared memory)
    APTR data;       // NULL before the first load
    ULONG bytes;     // bytes of sound
    ULONG allocated; // bytes taken from the pool for `data`
};

constexpr CONST_STRPTR kTempAiffIn = "t:1.aiff";

// Writes `bytes` of `data` as the 16-bit AIFF file "t:1.aiff". TRUE when it was written.
BOOL WriteTempAiff(APTR data, ULONG bytes, const AudioFormat& format);

// Writes the mix to `path`, unchanged, in the format chosen in the track mixer's
// format-choice group, declared with the mix's own rate and channel count. TRUE when
// the whole file was written; otherwise nothing new is left under `path` and a file
// that was there stays as it was.
BOOL SaveMixViaReggae(CONST_STRPTR path, APTR data, ULONG bytes, const AudioFormat& format,
                      Object* formatGui);

// Decodes the file at `path` into a new buffer of result->pool and makes it the
// result (the previous one goes back to the pool). A file that cannot be decoded
// leaves the previous result in place.
void LoadAudioFile(CONST_STRPTR path, AudioResult* result);

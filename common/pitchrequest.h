// The pitch filter's request, as its callers send it: the shift of one PCM buffer,
// whose result is read back through two attributes at once.
#pragma once

#include <intuition/classes.h>
#include <utility/tagitem.h>

// Attributes, get only (..G).
constexpr Tag MUIA_Filterprocess_ResultSize = 0xFF80; // ULONG: bytes of the last result
constexpr Tag MUIA_Filterprocess_ResultData = 0xFF81; // APTR: the last result, or NULL

constexpr IPTR MUIM_Filterprocess_PitchShift = 0xFF94; // FilterprocessPitchShiftMsg

struct FilterprocessPitchShiftMsg {
    IPTR MethodID;
    APTR Data; // 16-bit signed big-endian interleaved PCM
    IPTR Size; // bytes
    IPTR Rate; // Hz
    IPTR Channels;
    IPTR Bits;
    SIPTR Cents;
    IPTR Segment; // ms
    IPTR Search;  // ms
};
static_assert(IsMessageLayout<FilterprocessPitchShiftMsg>());

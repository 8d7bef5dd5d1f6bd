// Filterprocess: the program's private class that pitch-shifts one PCM buffer per
// request. Its one hidden object, PitchFilter, writes the buffer as "t:1.aiff", runs
// the SoX pitch chain into "t:2.aiff" and loads that back as its result, all inside
// the method call.
#pragma once

#include <intuition/classes.h>
#include <muimaster/mui.h>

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

// The class, made once at start-up (superclass Area.mui); NULL when it cannot be made.
MUI_CustomClass* CreateFilterprocessClass();

// What the classes that play PCM through the media framework share: the framework's
// class names, the raw-audio filter's output port, and the level a volume in percent
// becomes.
#pragma once

#include <algorithm>
#include <exec/types.h>

constexpr CONST_STRPTR kMemoryStreamClass = "memory.stream";
constexpr CONST_STRPTR kRawAudioFilterClass = "rawaudio.filter";
constexpr CONST_STRPTR kAudioOutputClass = "audio.output";
constexpr ULONG kFilterOutput = 1;

// Percent to the framework's 16.16 gain: 100 % is 65,500, a shade under unity. A
// volume outside 0..100 is taken at the nearer end: a negative one would otherwise
// wrap to a gain of some 65,000.
constexpr ULONG kVolumeScale = 655;
constexpr LONG kMaxVolume = 100;

inline ULONG GainOf(LONG volume)
{
    return static_cast<ULONG>(std::clamp(volume, LONG{0}, kMaxVolume)) * kVolumeScale;
}

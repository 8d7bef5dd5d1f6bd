// sound.mcc: one clip of a track lane. A clip keeps its own copy of a piece of
// 16-bit PCM with its format, shows it as a waveform tile of fixed size, is
// selected by a click and lit while the pointer is over it, and plays its copy from
// its context menu ("Play", "Stop", "Remove") in a process of its own.
#pragma once

#include <common/laneclips.h>
#include <intuition/classes.h>

constexpr CONST_STRPTR MUIC_Sound = "sound.mcc";

// Attributes (I = at creation, S = set, G = get).
constexpr Tag MUIA_Sound_Data = 0xFF80;       // I.G I: PcmBufferDesc*, copied; G: the clip's copy
constexpr Tag MUIA_Sound_Frames = 0xFF81;     // I.. ULONG: stored only
constexpr Tag MUIA_Sound_Channels = 0xFF82;   // I.G ULONG
constexpr Tag MUIA_Sound_Bits = 0xFF83;       // I.G ULONG: bits per sample (16)
constexpr Tag MUIA_Sound_Rate = 0xFF84;       // I.G ULONG: Hz
constexpr Tag MUIA_Sound_Width = 0xFF85;      // I.. ULONG: tile width in pixels
constexpr Tag MUIA_Sound_Height = 0xFF86;     // I.. ULONG: tile height in pixels
constexpr Tag MUIA_Sound_Name = 0xFF87;       // I.. STRPTR: format name for the bubble help, copied
constexpr Tag MUIA_Sound_Volume = 0xFF88;     // ISG LONG: percent, default 100; from the next play
constexpr Tag MUIA_Sound_Length = 0xFF89;     // ..G ULONG: bytes in the copy
constexpr Tag MUIA_Sound_Owner = 0xFF8A;      // I.. Object*: the track mixer
constexpr Tag MUIA_Sound_Lane = 0xFF8B;       // I.. Object*: the lane group that holds the clip
constexpr Tag MUIA_Sound_ClipNumber = 0xFF8C; // I.. LONG: stored only
constexpr Tag MUIA_Sound_Filter = 0xFF8D;     // I.. Object*: stored only

// A clip's sound and form as a track lane's clips are read (common/laneclips.h).
constexpr LaneClipTags SOUND_CLIP_TAGS = {MUIA_Sound_Data, MUIA_Sound_Length, MUIA_Sound_Rate,
                                          MUIA_Sound_Channels, MUIA_Sound_Bits};

// Methods.
constexpr IPTR MUIM_Sound_Play = 0xFF94; // no arguments: plays the copy once from its start
constexpr IPTR MUIM_Sound_Stop = 0xFF95; // no arguments: ends a running play

// The PCM a clip is made from: interleaved 16-bit signed big-endian samples. The
// clip copies them while it is made; the creator may reuse or free them at once.
struct PcmBufferDesc {
    APTR Data;
    ULONG Length; // bytes, not frames
};

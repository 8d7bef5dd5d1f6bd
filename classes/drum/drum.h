// drum.mcc: a round drum pad of fixed size. It holds one decoded sound and plays it
// through ten voice players that the program hands it, one after the other, so quick
// hits sound over each other. A left click, its function key, a MIDI trigger or its
// context menu hits it; every hit but the menu's also feeds the recorder.
#pragma once

#include <dos/dos.h>
#include <intuition/classes.h>

constexpr CONST_STRPTR MUIC_Drum = "drum.mcc";

constexpr ULONG DRUM_VOICES = 10;
constexpr ULONG DRUM_PATH_SIZE = 250; // terminator included; a longer path is refused
constexpr ULONG DRUM_LABEL_SIZE = 25; // terminator included; a longer label is cut

// Attributes (I = at creation, S = set, G = get).
constexpr Tag MUIA_Drum_Data = 0xFF80;       // I.G I: PcmBufferDesc*, copied; G: the sample
constexpr Tag MUIA_Drum_Channels = 0xFF82;   // I.G ULONG
constexpr Tag MUIA_Drum_Bits = 0xFF83;       // I.G ULONG
constexpr Tag MUIA_Drum_Rate = 0xFF84;       // I.G ULONG: Hz
constexpr Tag MUIA_Drum_Width = 0xFF85;      // I.. LONG: pixels
constexpr Tag MUIA_Drum_Height = 0xFF86;     // I.. LONG: pixels
constexpr Tag MUIA_Drum_Volume = 0xFF88;     // ISG LONG percent; S reloads the sound
constexpr Tag MUIA_Drum_Length = 0xFF89;     // ..G ULONG: bytes of the sample
constexpr Tag MUIA_Drum_Voice0 = 0xFF8E;     // .S. Object*: voices 0..4 at +0..+4
constexpr Tag MUIA_Drum_Path = 0xFF93;       // IS. STRPTR; S loads it
constexpr Tag MUIA_Drum_Key = 0xFF9E;        // I.. STRPTR: the label, "F1".."F10" a key too
constexpr Tag MUIA_Drum_Recorder = 0xFF9F;   // .S. Object*: the track mixer
constexpr Tag MUIA_Drum_PathObject = 0xFFA0; // .S. Object*: the path string; loads its text
constexpr Tag MUIA_Drum_TrimStart = 0xFFA1;  // .S. LONG tenths of a second; reloads
constexpr Tag MUIA_Drum_TrimEnd = 0xFFA2;    // .S. LONG tenths of a second; reloads
constexpr Tag MUIA_Drum_Voice5 = 0xFFA3;     // .S. Object*: voices 5..9 at +0..+4

constexpr Tag DrumVoiceTag(ULONG voice)
{
    return voice < 5 ? MUIA_Drum_Voice0 + voice : MUIA_Drum_Voice5 + voice - 5;
}

// Methods.
constexpr IPTR MUIM_Drum_Play = 0xFF94;     // none: the menu's "Play"
constexpr IPTR MUIM_Drum_Stop = 0xFF95;     // none: the menu's "Stop"
constexpr IPTR MUIM_Drum_RawKey = 0xFF98;   // DrumRawKeyMsg
constexpr IPTR MUIM_Drum_Dropped = 0x10002; // DrumDroppedMsg
constexpr IPTR MUIM_Drum_Load = 0x10003;    // DrumLoadMsg
constexpr IPTR MUIM_Drum_Open = 0x10004;    // none: "Open Sound..."
constexpr IPTR MUIM_Drum_Trigger = 0x10005; // DrumTriggerMsg

struct DrumKeyEvent {
    LONG Code;
    LONG Qualifier;
};

struct DrumRawKeyMsg {
    IPTR MethodID;
    DrumKeyEvent* Event;
};
static_assert(IsMessageLayout<DrumRawKeyMsg>());

struct DrumTriggerMsg {
    IPTR MethodID;
    SIPTR Value; // 127 hits, anything else releases
};
static_assert(IsMessageLayout<DrumTriggerMsg>());

struct DrumLoadMsg {
    IPTR MethodID;
    STRPTR Path;
};
static_assert(IsMessageLayout<DrumLoadMsg>());

struct DrumDroppedMsg {
    IPTR MethodID;
    BPTR Lock;
    STRPTR Name;
};
static_assert(IsMessageLayout<DrumDroppedMsg>());

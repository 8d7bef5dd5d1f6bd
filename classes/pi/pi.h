// pi.mcc: the piano sampler. An invisible object that holds one stereo sound, renders
// it into 72 pitch-shifted key samples through the pitch filter, plays them with 100
// voices and adds a piano keyboard to its group. Played keys go to the recorder.
#pragma once

#include <intuition/classes.h>

constexpr CONST_STRPTR MUIC_Pi = "pi.mcc";

// Attributes, settable only (.S.).
constexpr Tag MUIA_Pi_Gauge = 0xFF3A;      // Object*: the rendering's progress gauge
constexpr Tag MUIA_Pi_Filter = 0xFF3B;     // Object*: the pitch filter
constexpr Tag MUIA_Pi_Segment = 0xFF3C;    // LONG ms: the pitch effect's segment (10)
constexpr Tag MUIA_Pi_Search = 0xFF3D;     // LONG ms: the pitch effect's search (4)
constexpr Tag MUIA_Pi_Voice0 = 0xFF44;     // ..0xFF4D (MUIA_Pi_Voice9): Object*, voice i
constexpr Tag MUIA_Pi_Recorder = 0xFF4E;   // Object*: receives every played key
constexpr Tag MUIA_Pi_Volume = 0xFF4F;     // LONG percent: from the next rendering on
constexpr Tag MUIA_Pi_PathObject = 0xFF50; // Object*: String.mui with the path; loads at once

constexpr int PI_VOICE_ATTRS = 10;

// The segment and search a piano starts with. The pitch effect splices its pieces
// where they fit within the search: with none the splices break the waveform, and the
// default sound's keys were up to four semitones off; 4 ms is the least that keeps
// every key of it within 1 % of its pitch (3 ms still left one a semitone off).
constexpr LONG PI_DEFAULT_SEGMENT = 10;
constexpr LONG PI_DEFAULT_SEARCH = 4;

// Methods.
constexpr IPTR MUIM_Pi_Load = 0x10003;         // PiLoadMsg
constexpr IPTR MUIM_Pi_Key = 0x10005;          // PiKeyMsg
constexpr IPTR MUIM_Pi_AddFile = 0x10006;      // no arguments
constexpr IPTR MUIM_Pi_CreateVoices = 0x10007; // no arguments
constexpr IPTR MUIM_Pi_MidiKey = 0x10008;      // PiMidiKeyMsg

struct PiLoadMsg {
    IPTR MethodID;
    STRPTR Path;
};
static_assert(IsMessageLayout<PiLoadMsg>());

struct PiKeyMsg {
    IPTR MethodID;
    SIPTR Note;  // the keyboard's note number
    SIPTR State; // 1: pressed
};
static_assert(IsMessageLayout<PiKeyMsg>());

struct PiMidiKeyMsg {
    IPTR MethodID;
    SIPTR Key; // the key index itself
};
static_assert(IsMessageLayout<PiMidiKeyMsg>());

// Keys 0..71 have samples; the voice array has PI_VOICES entries.
constexpr LONG PI_VOICES = 100;
constexpr LONG PI_RENDERED_KEYS = 72;
constexpr LONG PI_SOURCE_KEY = 36;           // the source's own pitch
constexpr LONG PI_KEYBOARD_NOTE_OFFSET = 36; // keyboard note n plays key n - 36

// midi.mcc: an invisible object that listens to one MIDI cluster in a process of its
// own (the receiver) and turns what it hears into hits of the drum pads, keys of the
// piano, or lines of the debug output.
#pragma once

#include <intuition/classes.h>

constexpr CONST_STRPTR MUIC_Midi = "midi.mcc";

// Attributes (I = at creation, S = set, G = get).
constexpr Tag MUIA_Midi_Cluster = 0xFF8A; // I.. STRPTR: the cluster; "" starts no receiver
constexpr Tag MUIA_Midi_Mode = 0xFF8B;    // .S. LONG: MIDIMODE_*; read at every wake-up
constexpr Tag MUIA_Midi_Drum1 = 0xFF9E;   // .S. Object*: drum target n at MUIA_Midi_Drum1 + n - 1
constexpr Tag MUIA_Midi_Drum9 = 0xFFA6;
constexpr Tag MUIA_Midi_Piano = 0xFFA7; // .S. Object*: the piano target

constexpr LONG MIDIMODE_DRUM = 0;
constexpr LONG MIDIMODE_PIANO = 1;
constexpr LONG MIDIMODE_DEBUG = 2;

// Methods.
constexpr IPTR MUIM_Midi_Start = 0xFF94; // no arguments: starts the receiver
constexpr IPTR MUIM_Midi_Stop = 0xFF95;  // no arguments: ends it

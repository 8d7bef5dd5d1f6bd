// What one MIDI message makes a MIDI input do in each mode. The receiver carries it
// out; kept apart so that it can be tried on every message there is.
#pragma once

#include <camd/camd.h>

constexpr int kMidiDrumTargets = 9;
constexpr int kMidiPianoTarget = kMidiDrumTargets; // the index after the drums

// The General MIDI drum notes of drum targets 1 to 9.
constexpr UBYTE DrumNoteMap[kMidiDrumTargets] = {49, 42, 38, 50, 36, 47, 41, 57, 51};

struct MidiAction {
    int target = -1; // 0..8 a drum target, kMidiPianoTarget the piano; -1 nothing
    IPTR method = 0;
    LONG value = 0;
};

// Drum and piano modes: the method to push, if any. A note in drum mode hits its pad
// on a note-on of any velocity (the pad gets 127) and releases it on a note-on of
// velocity 0 or a note-off (0); any other channel message on one of the drum notes
// passes its second data byte. A piano key outside the piano's key slots is dropped.
MidiAction MidiActionFor(LONG mode, const MidiMsg& msg);

// Debug mode: the line printed for a channel message (with the cluster's name), into
// `line`; FALSE for any other message.
bool MidiDebugLine(CONST_STRPTR cluster, const MidiMsg& msg, char* line, std::size_t size);

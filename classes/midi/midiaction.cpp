/*
 * Maps one MIDI message to what the receiver does with it. In drum mode the result is a drum
 * target and value, in piano mode a key index for the piano, and in any other mode nothing. Debug
 * mode instead gets a formatted line from MidiDebugLine. Both paths ignore every status outside
 * 0x80 to 0xEF.
 */
#include "midiaction.h"

#include "midi.h"

#include <classes/drum/drum.h>
#include <classes/pi/pi.h>
#include <cstdio>

namespace {

constexpr UBYTE kNoteOff = 0x80;
constexpr UBYTE kNoteOn = 0x90;
constexpr UBYTE kFirstChannelStatus = 0x80;
constexpr UBYTE kLastChannelStatus = 0xEF;
constexpr LONG kHit = 127;
constexpr LONG kRelease = 0;
// The piano's lowest key is MIDI note 21; it has 100 key slots.
constexpr LONG kPianoLowestNote = 21;
constexpr LONG kPianoKeySlots = 100;

constexpr const char* kTypeWords[] = {"NoteOff   ", "NoteOn    ", "PolyPress ", "Control   ",
                                      "Program   ", "ChanPress ", "PitchBend "};

bool IsChannelMessage(const MidiMsg& msg)
{
    // Status bytes 0x80 to 0xEF carry a channel in the low nibble, while 0xF0 and above are system
    // messages and are dropped.
    return msg.mm_Status >= kFirstChannelStatus && msg.mm_Status <= kLastChannelStatus;
}

MidiAction DrumAction(const MidiMsg& msg)
{
    MidiAction action;
    if (!IsChannelMessage(msg)) {
        return action;
    }
    // The loop does not stop at a match, but the nine notes in DrumNoteMap differ, so at most one
    // target is found. For example, note 38 gives target index 2, which is drum target 3.
    for (int target = 0; target < kMidiDrumTargets; ++target) {
        if (DrumNoteMap[target] == msg.mm_Data1) {
            action.target = target;
        }
    }
    if (action.target < 0) {
        return action;
    }
    action.method = MUIM_Drum_Trigger;
    // The high nibble is the message kind: 0x99 gives 0x90, a note-on on channel 10.
    const UBYTE kind = msg.mm_Status & 0xF0;
    if (kind == kNoteOn) {
        action.value = msg.mm_Data2 > 0 ? kHit : kRelease;
    } else if (kind == kNoteOff) {
        action.value = kRelease;
    } else {
        // For example, poly pressure 0xA9 on note 38 with pressure 64 triggers target index 2 with
        // value 64.
        action.value = msg.mm_Data2;
    }
    return action;
}

MidiAction PianoAction(const MidiMsg& msg)
{
    MidiAction action;
    // A note-on of velocity 0 is a note-off; a note-off plays nothing.
    if (MidiMsgType(&msg) != MMT_Note || (msg.mm_Status & 0xF0) != kNoteOn || msg.mm_Data2 == 0) {
        return action;
    }
    // Note 60 gives key 39, note 21 gives key 0, note 120 gives key 99 (the last slot), and note
    // 121 gives 100, which is dropped.
    const LONG key = LONG{msg.mm_Data1} - kPianoLowestNote;
    if (key < 0 || key >= kPianoKeySlots) {
        return action;
    }
    action.target = kMidiPianoTarget;
    action.method = MUIM_Pi_MidiKey;
    action.value = key;
    return action;
}

} // namespace

MidiAction MidiActionFor(LONG mode, const MidiMsg& msg)
{
    switch (mode) {
    case MIDIMODE_DRUM:
        return DrumAction(msg);
    case MIDIMODE_PIANO:
        return PianoAction(msg);
    default:
        // Debug and unknown modes get target -1, which means nothing.
        return {};
    }
}

bool MidiDebugLine(CONST_STRPTR cluster, const MidiMsg& msg, char* line, std::size_t size)
{
    if (!IsChannelMessage(msg) || line == nullptr || size == 0) {
        return false;
    }
    // The channel is printed 1-based, so status 0x93 prints channel 4. The kTypeWords index is
    // (0x93 >> 4) - 8 = 1, "NoteOn". The status range checked above keeps the index within the
    // seven words.
    std::snprintf(line, size, "%s Message on channel %2.2d, %s%2.2x %2.2x %2.2x %2.2x \n",
                  cluster != nullptr ? cluster : "", (msg.mm_Status & 0x0F) + 1,
                  kTypeWords[(msg.mm_Status >> 4) - 8], msg.mm_Status, msg.mm_Data1, msg.mm_Data2,
                  msg.mm_Port);
    return true;
}

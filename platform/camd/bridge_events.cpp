// Sequencer events back into MIDI messages: the kernel's USB MIDI driver reads the
// device's byte stream into events; we give the receivers the bytes again.
#include "bridge_events.h"

#include <algorithm>

namespace camd_private {

namespace {

// Clamps to MIDI's seven-bit data range, so a velocity of 200 becomes 127 and -5 becomes 0.
UBYTE Seven(int value)
{
    return static_cast<UBYTE>(std::clamp(value, 0, 127));
}

// Only the low four bits of the channel are kept, so channel 17 lands on channel 1; note-on (0x90)
// on channel 3 gives 0x93.
UBYTE Channel(UBYTE kind, unsigned channel)
{
    return static_cast<UBYTE>(kind | (channel & 0x0F));
}

// Leaves mm_Port at 0 for the caller to set and does not touch mm_Time; every case in
// ConvertSeqEvent that yields a message ends here.
SeqEventKind Make(MidiMsg* msg, UBYTE status, UBYTE first = 0, UBYTE second = 0)
{
    msg->mm_Status = status;
    msg->mm_Data1 = first;
    msg->mm_Data2 = second;
    msg->mm_Port = 0;
    return SeqEventKind::Message;
}

SeqEventKind Note(const snd_seq_ev_note_t& note, UBYTE kind, MidiMsg* msg)
{
    return Make(msg, Channel(kind, note.channel), Seven(note.note), Seven(note.velocity));
}

// A 14-bit value as its low and high seven bits.
SeqEventKind Fourteen(MidiMsg* msg, UBYTE status, int value)
{
    // Clamped to 0..0x3FFF first, so the high byte never exceeds 0x7F; 0x3FFF gives 0x7F, 0x7F.
    const int v = std::clamp(value, 0, 0x3FFF);
    return Make(msg, status, static_cast<UBYTE>(v & 0x7F), static_cast<UBYTE>(v >> 7));
}

} // namespace

SeqEventKind ConvertSeqEvent(const snd_seq_event_t* ev, MidiMsg* msg)
{
    if (ev == nullptr || msg == nullptr) {
        return SeqEventKind::None;
    }
    const snd_seq_ev_ctrl_t& ctrl = ev->data.control;
    switch (ev->type) {
    case SND_SEQ_EVENT_NOTEON:
        return Note(ev->data.note, 0x90, msg);
    case SND_SEQ_EVENT_NOTEOFF:
        return Note(ev->data.note, 0x80, msg);
    case SND_SEQ_EVENT_KEYPRESS:
        return Note(ev->data.note, 0xA0, msg);
    case SND_SEQ_EVENT_CONTROLLER:
        // The unsigned parameter is capped at 127 before the cast to int, so a huge value cannot
        // wrap negative and end at 0.
        return Make(msg, Channel(0xB0, ctrl.channel),
                    Seven(static_cast<int>(std::min(ctrl.param, 127u))), Seven(ctrl.value));
    case SND_SEQ_EVENT_PGMCHANGE:
        return Make(msg, Channel(0xC0, ctrl.channel), Seven(ctrl.value));
    case SND_SEQ_EVENT_CHANPRESS:
        return Make(msg, Channel(0xD0, ctrl.channel), Seven(ctrl.value));
    // Worked: a bend of -8192 becomes 0, giving data 0x00, 0x00; a bend of 0 becomes 0x2000,
    // giving data 0x00, 0x40.
    case SND_SEQ_EVENT_PITCHBEND:
        // The sequencer counts from the centre; the cable from the bottom.
        return Fourteen(msg, Channel(0xE0, ctrl.channel), ctrl.value + 0x2000);
    case SND_SEQ_EVENT_QFRAME:
        return Make(msg, 0xF1, Seven(ctrl.value));
    case SND_SEQ_EVENT_SONGPOS:
        return Fourteen(msg, 0xF2, ctrl.value);
    case SND_SEQ_EVENT_SONGSEL:
        return Make(msg, 0xF3, Seven(ctrl.value));
    case SND_SEQ_EVENT_TUNE_REQUEST:
        return Make(msg, 0xF6);
    case SND_SEQ_EVENT_CLOCK:
        return Make(msg, 0xF8);
    case SND_SEQ_EVENT_START:
        return Make(msg, 0xFA);
    case SND_SEQ_EVENT_CONTINUE:
        return Make(msg, 0xFB);
    case SND_SEQ_EVENT_STOP:
        return Make(msg, 0xFC);
    case SND_SEQ_EVENT_SENSING:
        return Make(msg, 0xFE);
    case SND_SEQ_EVENT_RESET:
        return Make(msg, 0xFF);
    // `msg` is left untouched here; the caller takes the bytes from the event's variable-length
    // data.
    case SND_SEQ_EVENT_SYSEX:
        return SeqEventKind::SysEx;
    default:
        return SeqEventKind::None;
    }
}

} // namespace camd_private

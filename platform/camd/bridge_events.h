// The ALSA bridge's reading of sequencer events. Only the layer (and its tests)
// include this header.
#pragma once

#include "camd.h"

#include <alsa/asoundlib.h>

namespace camd_private {

enum class SeqEventKind {
    None,    // nothing a MIDI cable carries
    Message, // `msg` holds it
    SysEx,   // a piece of a system-exclusive message: its bytes are the event's data
};

// What one sequencer event is on a MIDI cable. Values out of MIDI's range (a
// controller number above 127, a too-large value) are taken at the range's end.
SeqEventKind ConvertSeqEvent(const snd_seq_event_t* ev, MidiMsg* msg);

} // namespace camd_private

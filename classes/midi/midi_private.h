// The instance record of midi.mcc.
//
// Threads: everything is written by the main task (creation, OM_SET); the receiver
// reads the mode and the targets at every wake-up, through atomic loads, and the
// cluster name, which never changes after creation.
#pragma once

#include "midi.h"
#include "midiaction.h"

#include <exec/exec.h>

struct MidiData {
    APTR pool;
    LONG fixedWidth;
    LONG fixedHeight;
    Object* process;
    Object* drum[kMidiDrumTargets];
    STRPTR cluster; // a block of the pool; "" when no device is behind the input
    LONG mode;
    Object* piano;
};

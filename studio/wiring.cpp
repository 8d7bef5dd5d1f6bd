// The engine objects' partners, handed over once App exists, and the lamp that tells
// the track mixer that playback ended. Both grow with the engine objects' classes.
#include "studio.h"

#include <classes/midi/midi.h>

void InstallLampNotification(Studio& s) {}

void WireEngineObjects(Studio& s) {}

// Each settings cycle "Midi 1".."Midi 5" chooses the mode of its MIDI input at once.
void InstallMidiModeNotifications(Studio& s)
{
    for (int n = 0; n < kUsbMidiSlots; ++n) {
        DoMethod(s.MidiMode[n], MUIM_Notify, MUIA_Cycle_Active, MUIV_EveryTime, s.MidiInput[n], 3,
                 MUIM_Set, MUIA_Midi_Mode, MUIV_TriggerValue);
    }
}

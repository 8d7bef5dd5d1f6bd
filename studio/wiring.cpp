// The engine objects' partners, handed over once App exists, and the lamp that tells
// the track mixer that playback ended. Both grow with the engine objects' classes.
#include "exportprocess.h"
#include "studio.h"

#include <classes/fxforge/fxforge.h>
#include <classes/midi/midi.h>
#include <classes/pi/pi.h>
#include <mcc/lamp.h>

namespace {

void Wire(Object* target, Tag attr, Object* value)
{
    SetAttrs(target, attr, value, TAG_DONE);
}

} // namespace

// The first track player to end switches the Play lamp off; so do the Stop button and
// a refused Play. Each time the mixer learns that the tracks no longer play.
void InstallLampNotification(Studio& s)
{
    DoMethod(s.PlayLamp, MUIM_Notify, MUIA_Lamp_State, 0, s.TrackMixer, 3, MUIM_Set,
             MUIA_Fxforge_Playing, 0);
}

// In the order the engine needs them: the pads and the piano, the filter and the
// exporter join this list as their classes arrive.
void WireEngineObjects(Studio& s)
{
    Wire(s.PianoSampler, MUIA_Pi_Gauge, s.PianoGauge);
    Wire(s.PianoSampler, MUIA_Pi_Filter, s.PitchFilter);
    for (int i = 0; i < kTrackCount; ++i) {
        Wire(s.TrackMixer, MUIA_Fxforge_TrackLane0 + i, s.TrackLane[i]);
    }
    for (int i = 0; i < kTrackCount; ++i) {
        Wire(s.TrackMixer, FxforgeTrackPlayerTag(i), s.TrackPlayer[i]);
    }
    Wire(s.PianoSampler, MUIA_Pi_Recorder, s.TrackMixer);
    Wire(s.TrackMixer, MUIA_Fxforge_PlayLamp, s.PlayLamp);
    Wire(s.TrackMixer, MUIA_Fxforge_RecordLamp, s.RecLamp);
    Wire(s.TrackMixer, MUIA_Fxforge_Filter, s.PitchFilter);
    Wire(s.Exporter, MUIA_Exportprocess_Mixer, s.TrackMixer);
    Wire(s.TrackMixer, MUIA_Fxforge_Exporter, s.Exporter);
    Wire(s.Exporter, MUIA_Exportprocess_Gauge, s.ExportGauge);
    Wire(s.Exporter, MUIA_Exportprocess_Window, s.ExportWindow);
    Wire(s.TrackMixer, MUIA_Fxforge_Gauge, s.ProgressGauge);
}

// Each settings cycle "Midi 1".."Midi 5" chooses the mode of its MIDI input at once.
void InstallMidiModeNotifications(Studio& s)
{
    for (int n = 0; n < kUsbMidiSlots; ++n) {
        DoMethod(s.MidiMode[n], MUIM_Notify, MUIA_Cycle_Active, MUIV_EveryTime, s.MidiInput[n], 3,
                 MUIM_Set, MUIA_Midi_Mode, MUIV_TriggerValue);
    }
}

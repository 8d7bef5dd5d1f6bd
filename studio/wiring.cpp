// The engine objects' partners, handed over once App exists, and the lamp that tells
// the track mixer that playback ended. Both grow with the engine objects' classes.
#include "studio.h"

#include <classes/drum/drum.h>
#include <classes/fxforge/fxforge.h>
#include <classes/midi/midi.h>
#include <classes/pi/pi.h>
#include <mcc/lamp.h>
#include <studio/export/exportprocess.h>

namespace {

void Wire(Object* target, Tag attr, Object* value)
{
    SetAttrs(target, attr, value, TAG_DONE);
}

// A pad's ten voices (two banks of five players, the slot's place in each), then its
// settings path, which makes it load its sound at once.
void WirePad(Studio& s, int slot)
{
    Object* pad = s.DrumPad[kDrumSlotPad[slot]];
    for (int voice = 0; voice < 5; ++voice) {
        Wire(pad, DrumVoiceTag(voice), s.DrumVoices[5 * slot + voice]);
    }
    for (int voice = 0; voice < 5; ++voice) {
        Wire(pad, DrumVoiceTag(5 + voice), s.DrumVoices[kDrumBankVoices + 5 * slot + voice]);
    }
    Wire(pad, MUIA_Drum_PathObject, s.DrumPath[slot]);
}

// The pads F2, F4, F6, F7, F8, F9 get their voices and path, all nine the recorder,
// then F1, F3, F5 their voices and path.
void WirePads(Studio& s)
{
    constexpr int kFirst[] = {0, 1, 2, 3, 7, 8};
    constexpr int kLast[] = {4, 5, 6};
    for (int slot : kFirst) {
        WirePad(s, slot);
    }
    for (int slot = 0; slot < kDrumSlotCount; ++slot) {
        Wire(s.DrumPad[kDrumSlotPad[slot]], MUIA_Drum_Recorder, s.TrackMixer);
    }
    for (int slot : kLast) {
        WirePad(s, slot);
    }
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
    WirePads(s);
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

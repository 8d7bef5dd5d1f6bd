// The studio's invisible workers: the program's private classes and the hidden engine
// objects, which live as the first members of the main window's root group.
//
// Each worker enters here together with its class: the private classes in
// CreatePrivateClasses (and leave again in DeletePrivateClasses, in the same order),
// the objects of the class libraries in CreateEngineObjects, in the order the root
// group holds them, and AddEngineObjects hands them to the group.
#include "studio.h"
#include "taglist.h"

#include <classes/fxforge/fxforge.h>
#include <classes/midi/midi.h>
#include <studio/export/exportprocess.h>
#include <studio/filter/filterprocess.h>

namespace {

constexpr CONST_STRPTR kPlayerClass = "player.mcc";

Object* HiddenPlayer()
{
    return MUI_NewObject(kPlayerClass, MUIA_ShowMe, FALSE, TAG_DONE);
}

// MIDI input n listens to the cluster of slot n of the USB MIDI table ("" for none).
Object* MidiInput(Studio& s, int slot)
{
    return MUI_NewObject(MUIC_Midi, MUIA_ShowMe, FALSE, MUIA_Midi_Cluster, s.UsbMidi.cluster[slot],
                         TAG_DONE);
}

} // namespace

void CreatePrivateClasses(Studio& s)
{
    s.FilterprocessClass = CreateFilterprocessClass();
    s.ExportprocessClass = CreateExportprocessClass();
}

void DeletePrivateClasses(Studio& s)
{
    if (s.FilterprocessClass != nullptr) {
        MUI_DeleteCustomClass(s.FilterprocessClass);
        s.FilterprocessClass = nullptr;
    }
    if (s.ExportprocessClass != nullptr) {
        MUI_DeleteCustomClass(s.ExportprocessClass);
        s.ExportprocessClass = nullptr;
    }
}

void CreateEngineObjects(Studio& s)
{
    for (Object*& player : s.TrackPlayer) {
        player = HiddenPlayer();
    }
    for (int slot = 0; slot < kUsbMidiSlots; ++slot) {
        s.MidiInput[slot] = MidiInput(s, slot);
    }
    s.TrackMixer = MUI_NewObject(MUIC_Fxforge, MUIA_ShowMe, FALSE, TAG_DONE);
    if (s.FilterprocessClass != nullptr) {
        s.PitchFilter = NewObject(s.FilterprocessClass->mcc_Class, nullptr, MUIA_Background, 0,
                                  MUIA_FillArea, TRUE, MUIA_ShowMe, FALSE, TAG_DONE);
    }
    if (s.ExportprocessClass != nullptr) {
        s.Exporter = NewObject(s.ExportprocessClass->mcc_Class, nullptr, MUIA_Background, 0,
                               MUIA_FillArea, TRUE, MUIA_ShowMe, FALSE, TAG_DONE);
    }
    for (Object*& voice : s.DrumVoices) {
        voice = HiddenPlayer();
    }
}

void AddEngineObjects(Studio& s, TagList& tags)
{
    for (Object* player : s.TrackPlayer) {
        tags.Add(Child, player);
    }
    for (Object* input : s.MidiInput) {
        tags.Add(Child, input);
    }
    tags.Add(Child, s.TrackMixer);
    tags.Add(Child, s.PitchFilter);
    tags.Add(Child, s.Exporter);
    for (Object* voice : s.DrumVoices) {
        tags.Add(Child, voice);
    }
}

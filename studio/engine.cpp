// The studio's invisible workers: the program's private classes and the hidden engine
// objects, which live as the first members of the main window's root group.
//
// Each worker enters here together with its class: the private classes in
// CreatePrivateClasses (and leave again in DeletePrivateClasses, in the same order),
// the objects of the class libraries in CreateEngineObjects, in the order the root
// group holds them, and AddEngineObjects hands them to the group.
#include "studio.h"
#include "taglist.h"

namespace {

constexpr CONST_STRPTR kPlayerClass = "player.mcc";

Object* HiddenPlayer()
{
    return MUI_NewObject(kPlayerClass, MUIA_ShowMe, FALSE, TAG_DONE);
}

} // namespace

void CreatePrivateClasses(Studio& s) {}

void DeletePrivateClasses(Studio& s) {}

void CreateEngineObjects(Studio& s)
{
    for (Object*& player : s.TrackPlayer) {
        player = HiddenPlayer();
    }
    // MidiInput1..5, TrackMixer, PitchFilter and Exporter come here, in this order.
    for (Object*& voice : s.DrumVoices) {
        voice = HiddenPlayer();
    }
}

void AddEngineObjects(Studio& s, TagList& tags)
{
    for (Object* player : s.TrackPlayer) {
        tags.Add(Child, player);
    }
    // MidiInput1..5, TrackMixer, PitchFilter and Exporter go here, in this order.
    for (Object* voice : s.DrumVoices) {
        tags.Add(Child, voice);
    }
}

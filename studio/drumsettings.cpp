// What the settings tell the drum pads, the piano and the recorder, at once on every
// change: each slot's trims and path reach its pad, the master volume reaches all
// nine pads (each reloads its sound at the new level), the piano and the recording
// mix.
#include "studio.h"

#include <classes/drum/drum.h>
#include <classes/fxforge/fxforge.h>
#include <classes/pi/pi.h>

namespace {

void ForwardValue(Object* source, Tag attr, Object* target, Tag to)
{
    DoMethod(source, MUIM_Notify, attr, MUIV_EveryTime, target, 3, MUIM_Set, to, MUIV_TriggerValue);
}

// The pads the master volume reaches, in this order: F2, F4, F6, F7, F1, F8, F9, F3, F5.
constexpr int kVolumeOrder[kDrumSlotCount] = {1, 3, 5, 6, 0, 7, 8, 2, 4};

} // namespace

void InstallDrumSettingsNotifications(Studio& s)
{
    for (int slot = 0; slot < kDrumSlotCount; ++slot) {
        Object* pad = s.DrumPad[kDrumSlotPad[slot]];
        ForwardValue(s.DrumStart[slot], MUIA_Numeric_Value, pad, MUIA_Drum_TrimStart);
        ForwardValue(s.DrumEnd[slot], MUIA_Numeric_Value, pad, MUIA_Drum_TrimEnd);
    }
    for (int slot = 0; slot < kDrumSlotCount; ++slot) {
        DoMethod(s.DrumPath[slot], MUIM_Notify, MUIA_String_Contents, MUIV_EveryTime,
                 s.DrumPad[kDrumSlotPad[slot]], 2, MUIM_Drum_Load, MUIV_TriggerValue);
    }
}

void InstallMasterVolumeNotifications(Studio& s)
{
    for (int pad : kVolumeOrder) {
        ForwardValue(s.MasterVolume, MUIA_Numeric_Value, s.DrumPad[pad], MUIA_Drum_Volume);
    }
    ForwardValue(s.MasterVolume, MUIA_Numeric_Value, s.PianoSampler, MUIA_Pi_Volume);
    ForwardValue(s.MasterVolume, MUIA_Numeric_Value, s.TrackMixer, MUIA_Fxforge_RecordVolume);
}

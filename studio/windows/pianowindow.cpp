// The piano window: the sound and its rendering controls, the rendering gauge, and the
// group the piano sampler makes its home: its voices and keyboard go there.
#include "windowparts.h"

#include <classes/fxforge/fxforge.h>
#include <classes/pi/pi.h>
#include <studio/studio.h>

namespace {

constexpr CONST_STRPTR kDefaultPianoSound = "Sounds/Default/Fx 03.wav";

Object* NarrowSpacer()
{
    return MUI_NewObject(MUIC_Group, MUIA_Weight, 1, TAG_DONE);
}

Object* Controls(Studio& s)
{
    s.PianoSoundPathString =
        MUI_NewObject(MUIC_String, MUIA_String_Contents, kDefaultPianoSound, MUIA_Frame,
                      MUIV_Frame_String, MUIA_Background, MUII_StringBack, TAG_DONE);
    s.PianoSoundPath = SoundPathPopup("Open Piano sound", s.PianoSoundPathString);
    // Both show what the piano starts with.
    s.PianoSegment = MUI_NewObject(MUIC_Numericbutton, MUIA_Numeric_Min, 10, MUIA_Numeric_Max, 120,
                                   MUIA_Numeric_Value, PI_DEFAULT_SEGMENT, TAG_DONE);
    s.PianoSearch = MUI_NewObject(MUIC_Numericbutton, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 30,
                                  MUIA_Numeric_Value, PI_DEFAULT_SEARCH, TAG_DONE);
    s.PianoVolume = MUI_NewObject(MUIC_Numericbutton, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 100,
                                  MUIA_Numeric_Value, 100, TAG_DONE);
    return MUI_NewObject(MUIC_Group, MUIA_Group_Columns, 6, MUIA_Background, MUII_GroupBack,
                         MUIA_Frame, MUIV_Frame_Group, Child, CenteredLabel("Sound"), Child,
                         CenteredLabel("Segment"), Child, NarrowSpacer(), Child,
                         CenteredLabel("Search"), Child, NarrowSpacer(), Child,
                         CenteredLabel("Volume"), Child, s.PianoSoundPath, Child, s.PianoSegment,
                         Child, NarrowSpacer(), Child, s.PianoSearch, Child, NarrowSpacer(), Child,
                         s.PianoVolume, TAG_DONE);
}

} // namespace

Object* MakePianoWindow(Studio& s)
{
    Object* controls = Controls(s);
    s.PianoGauge =
        MUI_NewObject(MUIC_Gauge, MUIA_Gauge_Max, 71, MUIA_FixHeight, 20, MUIA_Gauge_Horiz, TRUE,
                      MUIA_Background, MUII_TextBack, MUIA_Frame, MUIV_Frame_Text, TAG_DONE);
    // The piano sampler makes this group the home of its voices and its keyboard.
    s.PianoSampler = MUI_NewObject(MUIC_Pi, MUIA_ShowMe, FALSE, TAG_DONE);
    Object* keyboard = MUI_NewObject(MUIC_Group, MUIA_Background, MUII_GroupBack, MUIA_Frame,
                                     MUIV_Frame_Group, Child, s.PianoSampler, TAG_DONE);
    Object* root =
        MUI_NewObject(MUIC_Group, Child, controls, Child, s.PianoGauge, Child, keyboard, TAG_DONE);
    return MakeWindow("Piano", MAKE_ID('H', 'R', 'L', '4'), root);
}

// The controls reach the piano (and the volume the recording) at once; the piano uses
// segment, search and volume from its next rendering on. Every new path of the piano
// makes it load and render, then reaches the settings' copy; the settings send theirs
// back, and the pair settles because a string set to its own text stays silent.
void InstallPianoWindowNotifications(Studio& s)
{
    DoMethod(s.PianoSegment, MUIM_Notify, MUIA_Numeric_Value, MUIV_EveryTime, s.PianoSampler, 3,
             MUIM_Set, MUIA_Pi_Segment, MUIV_TriggerValue);
    DoMethod(s.PianoSearch, MUIM_Notify, MUIA_Numeric_Value, MUIV_EveryTime, s.PianoSampler, 3,
             MUIM_Set, MUIA_Pi_Search, MUIV_TriggerValue);
    DoMethod(s.PianoSoundPathString, MUIM_Notify, MUIA_String_Contents, MUIV_EveryTime,
             s.PianoSampler, 2, MUIM_Pi_Load, MUIV_TriggerValue);
    DoMethod(s.PianoVolume, MUIM_Notify, MUIA_Numeric_Value, MUIV_EveryTime, s.TrackMixer, 3,
             MUIM_Set, MUIA_Fxforge_RecordVolume, MUIV_TriggerValue);
    DoMethod(s.PianoVolume, MUIM_Notify, MUIA_Numeric_Value, MUIV_EveryTime, s.PianoSampler, 3,
             MUIM_Set, MUIA_Pi_Volume, MUIV_TriggerValue);
    DoMethod(s.PianoSoundPathString, MUIM_Notify, MUIA_String_Contents, MUIV_EveryTime, s.PianoPath,
             3, MUIM_Set, MUIA_String_Contents, MUIV_TriggerValue);
}

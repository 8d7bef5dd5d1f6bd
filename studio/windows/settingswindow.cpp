// The settings window: the 34 values MUI stores for the studio, and Save, Use and
// "Chanel". Every value reaches the instruments through its notification as soon as
// it changes; the buttons only store it, or not.
#include "windowparts.h"

#include <cstdio>
#include <dos/dos.h>
#include <studio/studio.h>
#include <studio/taglist.h>

namespace {

// Export identifiers.
constexpr ULONG kDrumPathID = 1; // 1..9, by drum slot
constexpr ULONG kPianoPathID = 10;
constexpr ULONG kDrumTrimID = 11; // start and end of slot N: 11 + 2(N-1) and 12 + 2(N-1)
constexpr ULONG kMasterVolumeID = 29;
constexpr ULONG kMidiModeID = 30; // 30..34, by MIDI input

constexpr LONG kTrimMax = 50;
constexpr LONG kFullVolume = 100;

constexpr CONST_STRPTR kDefaultDrumPaths[kDrumSlotCount] = {
    "Sounds/Default/Akkord 09.wav", "Sounds/Default/Dose 1.wav",   "Sounds/Default/Elektro 09.wav",
    "Sounds/Default/Flanged 5.wav", "Sounds/Default/Fx 03.wav",    "Sounds/Default/Fx 09.wav",
    "Sounds/Default/Hit 09.wav",    "Sounds/Default/Kupfer 1.wav", "Sounds/Default/Fx 03.wav"};
constexpr CONST_STRPTR kDefaultPianoPath = "Sounds/Default/Fx 03.wav";

// One list for the five cycles, read for as long as they live.
CONST_STRPTR MidiModeCycleEntries[] = {"Drum", "Piano", "Debug", nullptr};

// The requesters may read their titles whenever they open.
constexpr CONST_STRPTR kDrumLabels[kDrumSlotCount] = {
    "Drum 1", "Drum 2", "Drum 3", "Drum 4", "Drum 5", "Drum 6", "Drum 7", "Drum 8", "Drum 9"};
constexpr CONST_STRPTR kDrumRequesterTitles[kDrumSlotCount] = {
    "Open drum 1 sound", "Open drum 2 sound", "Open drum 3 sound",
    "Open drum 4 sound", "Open drum 5 sound", "Open drum 6 sound",
    "Open drum 7 sound", "Open drum 8 sound", "Open drum 9 sound"};

constexpr CONST_STRPTR kDigits[kUsbMidiSlots] = {"1", "2", "3", "4", "5"};

Object* PathString(ULONG exportID, CONST_STRPTR path)
{
    return MUI_NewObject(MUIC_String, MUIA_Frame, MUIV_Frame_String, MUIA_Background,
                         MUII_StringBack, MUIA_ExportID, exportID, MUIA_String_Contents, path,
                         TAG_DONE);
}

Object* Trim(ULONG exportID)
{
    return MUI_NewObject(MUIC_Numericbutton, MUIA_Numeric_Max, kTrimMax, MUIA_Numeric_Value, 0,
                         MUIA_ExportID, exportID, TAG_DONE);
}

Object* MidiModes(Studio& s)
{
    TagList row;
    row.Add(MUIA_Group_Horiz, TRUE);
    for (int n = 0; n < kUsbMidiSlots; ++n) {
        s.MidiMode[n] =
            MUI_NewObject(MUIC_Cycle, MUIA_Cycle_Entries, MidiModeCycleEntries, MUIA_Cycle_Active,
                          0, MUIA_ExportID, kMidiModeID + n, TAG_DONE);
        row.Add(Child, Label(kDigits[n], 0)).Add(Child, s.MidiMode[n]);
        if (n < kUsbMidiSlots - 1) {
            row.Add(Child, MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 10, TAG_DONE));
        }
    }
    return MUI_NewObject(MUIC_Group, MUIA_Frame, MUIV_Frame_Group, MUIA_Background, MUII_GroupBack,
                         Child, Label("Midi", MUIO_Label_Centered), Child,
                         MUI_NewObjectA(MUIC_Group, row.Done()), TAG_DONE);
}

Object* Drums(Studio& s)
{
    TagList grid;
    grid.Add(MUIA_Group_Columns, 6)
        .Add(MUIA_Frame, MUIV_Frame_Group)
        .Add(MUIA_Background, MUII_GroupBack);
    for (CONST_STRPTR title : {"", "Path", "", "Start", "/", "End (1/10s)"}) {
        grid.Add(Child, CenteredLabel(title));
    }
    for (int n = 0; n < kDrumSlotCount; ++n) {
        s.DrumPath[n] = PathString(kDrumPathID + n, kDefaultDrumPaths[n]);
        s.DrumStart[n] = Trim(kDrumTrimID + 2 * n);
        s.DrumEnd[n] = Trim(kDrumTrimID + 2 * n + 1);
        grid.Add(Child, Label(kDrumLabels[n], 0))
            .Add(Child, SoundPathPopup(kDrumRequesterTitles[n], s.DrumPath[n]))
            .Add(Child, Label("", 0))
            .Add(Child, s.DrumStart[n])
            .Add(Child, Label("", 0))
            .Add(Child, s.DrumEnd[n]);
    }
    return MUI_NewObjectA(MUIC_Group, grid.Done());
}

Object* Piano(Studio& s)
{
    s.PianoPath = PathString(kPianoPathID, kDefaultPianoPath);
    return MUI_NewObject(MUIC_Group, MUIA_Group_Columns, 2, MUIA_Frame, MUIV_Frame_Group,
                         MUIA_Background, MUII_GroupBack, Child, Label("Piano", 0), Child,
                         SoundPathPopup("Open Piano sound", s.PianoPath), TAG_DONE);
}

Object* Volume(Studio& s)
{
    s.MasterVolume = MUI_NewObject(MUIC_Slider, MUIA_Slider_Horiz, TRUE, MUIA_Numeric_Value,
                                   kFullVolume, MUIA_ExportID, kMasterVolumeID, TAG_DONE);
    return MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, Child, Label("Master volume", 0),
                         Child, s.MasterVolume, TAG_DONE);
}

Object* Buttons(Studio& s)
{
    s.SettingsSave = MUI_MakeObject(MUIO_Button, "Save");
    s.SettingsUse = MUI_MakeObject(MUIO_Button, "Use");
    s.SettingsCancel = MUI_MakeObject(MUIO_Button, "Chanel");
    return MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Frame, MUIV_Frame_Group,
                         MUIA_Background, MUII_GroupBack, Child, s.SettingsSave, Child,
                         s.SettingsUse, Child, s.SettingsCancel, TAG_DONE);
}

void CloseOnClick(Object* button, Object* window)
{
    DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, window, 3, MUIM_Set, MUIA_Window_Open,
             FALSE);
}

// What the hook of "Save" and "Use" is given: whether to store for good too.
constexpr IPTR kStoreForThisRun = 0;
constexpr IPTR kStoreForGood = 1;

// Stores to one place; tells the user when it cannot, naming the file.
bool StoreTo(Studio& s, LONG which, CONST_STRPTR name)
{
    if (DoMethod(s.App, MUIM_Application_Save, which) != 0) {
        return true;
    }
    // The reason first: finding the file's name may set IoErr anew.
    char reason[128] = "";
    if (const LONG error = IoErr(); error != 0) {
        Fault(error, nullptr, reason, sizeof(reason));
    }
    char path[1024];
    if (!ResolvePath(name, path, sizeof(path))) {
        std::snprintf(path, sizeof(path), "%s", name);
    }
    MUI_Request(s.App, s.SettingsWindow, 0, nullptr, "Ok",
                "The settings could not be written to\n%s%s%s\n\nThey are in effect until "
                "Harmorel ends,\nbut they are not stored.",
                path, reason[0] != '\0' ? ":\n" : "", reason);
    return false;
}

// "Save" stores for good and for the running system, "Use" for the running system
// only. A store that fails is said, and the window stays open, so that the user
// does not leave it believing the values are kept.
IPTR StoreSettings(Hook* hook, APTR object, APTR message)
{
    Studio& s = *static_cast<Studio*>(hook->h_Data);
    const bool forGood = *static_cast<IPTR*>(message) == kStoreForGood;
    bool stored = true;
    if (forGood) {
        stored = StoreTo(s, MUIV_Application_Save_ENVARC, "ENVARC:Harmorel.settings");
    }
    stored = StoreTo(s, MUIV_Application_Save_ENV, "ENV:Harmorel.settings") && stored;
    if (stored) {
        SetAttrs(s.SettingsWindow, MUIA_Window_Open, FALSE, TAG_DONE);
    }
    return 0;
}

} // namespace

Object* MakeSettingsWindow(Studio& s)
{
    Object* modes = MidiModes(s);
    Object* drums = Drums(s);
    Object* piano = Piano(s);
    Object* volume = Volume(s);
    Object* buttons = Buttons(s);
    Object* root = MUI_NewObject(MUIC_Group, Child, modes, Child, drums, Child, piano, Child,
                                 volume, Child, buttons, TAG_DONE);
    return MakeWindow("Settings", MAKE_ID('H', 'R', 'L', '7'), root);
}

// "Save" and "Use" store and then close the window; "Chanel" stores nothing. The
// values already took effect when they changed.
void InstallSettingsNotifications(Studio& s)
{
    s.SettingsStore.h_Entry = StoreSettings;
    s.SettingsStore.h_Data = &s;
    DoMethod(s.SettingsUse, MUIM_Notify, MUIA_Pressed, FALSE, s.App, 3, MUIM_CallHook,
             &s.SettingsStore, kStoreForThisRun);
    DoMethod(s.SettingsSave, MUIM_Notify, MUIA_Pressed, FALSE, s.App, 3, MUIM_CallHook,
             &s.SettingsStore, kStoreForGood);
    CloseOnClick(s.SettingsCancel, s.SettingsWindow);
    InstallDrumSettingsNotifications(s);
    DoMethod(s.PianoPath, MUIM_Notify, MUIA_String_Contents, MUIV_EveryTime, s.PianoSoundPathString,
             3, MUIM_Set, MUIA_String_Contents, MUIV_TriggerValue);
    InstallMasterVolumeNotifications(s);
}

// Everything BuildGuiAndRun builds, by the names the studio's parts know it by, and
// the steps that build it. Main task only.
#pragma once

#include <exec/exec.h>
#include <muimaster/mui.h>
#include <studio/usbmidi/usbmidi.h>
#include <utility/hooks.h>

class TagList;

constexpr int kTrackCount = 20;
constexpr int kDrumSlotCount = 9;
constexpr int kMidiInfoRows = 4;    // product, manufacturer, vendor, class
constexpr int kDrumVoiceCount = 90; // two banks of five voices for each drum slot
constexpr int kDrumBankVoices = 45;
// The pads of drum slots 1 to 9 (the settings' "Drum 1".."Drum 9" and a MIDI input's
// drum targets), as indices into DrumPad: F2, F4, F6, F7, F1, F3, F5, F8, F9.
constexpr int kDrumSlotPad[kDrumSlotCount] = {1, 3, 5, 6, 0, 2, 4, 7, 8};

struct Studio {
    APTR AppPool = nullptr;
    // The program's private classes.
    MUI_CustomClass* FilterprocessClass = nullptr;
    MUI_CustomClass* ExportprocessClass = nullptr;
    UsbMidiDeviceTable UsbMidi;
    Object* MainMenu = nullptr;
    Object* App = nullptr;

    // The hidden engine objects, in the order the main window's root group holds them.
    Object* TrackPlayer[kTrackCount] = {};
    Object* MidiInput[kUsbMidiSlots] = {};
    Object* TrackMixer = nullptr;
    Object* PitchFilter = nullptr;
    Object* Exporter = nullptr;
    Object* DrumVoices[kDrumVoiceCount] = {};

    // The windows, in the application's order.
    Object* MainWindow = nullptr;
    Object* AboutWindow = nullptr;
    Object* DrumpadWindow = nullptr;
    // Drum pad window: DrumPadF1..F9 at 0..8.
    Object* DrumPad[kDrumSlotCount] = {};
    Object* PianoWindow = nullptr;
    Object* ExportWindow = nullptr;
    Object* MidiInfoWindow = nullptr;
    Object* SettingsWindow = nullptr;
    Object* InfoWindow = nullptr;

    // Main window.
    Object* AddButton = nullptr;
    Object* SaveButton = nullptr;
    Object* ExportButton = nullptr;
    Object* TrackToggle[kTrackCount] = {};
    Object* TrackLamp[kTrackCount] = {};
    Object* TrackVolume[kTrackCount] = {};
    Object* TrackLane[kTrackCount] = {};
    Object* ProgressGauge = nullptr;
    Object* PlayButton = nullptr;
    Object* StopButton = nullptr;
    Object* RecButton = nullptr;
    Object* PlayLamp = nullptr;
    Object* RecLamp = nullptr;

    // Piano window; PianoSoundPathString is the string inside the pop-up.
    Object* PianoSoundPath = nullptr;
    Object* PianoSoundPathString = nullptr;
    Object* PianoSegment = nullptr;
    Object* PianoSearch = nullptr;
    Object* PianoVolume = nullptr;
    Object* PianoGauge = nullptr;
    Object* PianoSampler = nullptr;

    // Export window.
    Object* ExportFormat = nullptr;
    Object* ExportBitrateMode = nullptr;
    Object* ExportBitrate = nullptr;
    Object* ExportQuality = nullptr;
    Object* ExportGauge = nullptr;
    Object* ExportRunButton = nullptr;

    // MIDI information window: slot by slot, row by row.
    Object* MidiInfoText[kUsbMidiSlots][kMidiInfoRows] = {};

    // Settings window: the 34 exported controls and the three buttons.
    Object* DrumPath[kDrumSlotCount] = {};
    Object* PianoPath = nullptr;
    Object* DrumStart[kDrumSlotCount] = {};
    Object* DrumEnd[kDrumSlotCount] = {};
    Object* MasterVolume = nullptr;
    Object* MidiMode[kUsbMidiSlots] = {};
    Object* SettingsSave = nullptr;
    Object* SettingsUse = nullptr;
    Object* SettingsCancel = nullptr;
    // What "Save" and "Use" call: stores, and closes the window only when it could.
    Hook SettingsStore;
};

// Menus and the application object.
Object* MakeMainMenu();
Object* MakeApp(Studio& s);
void InstallMenuNotifications(Studio& s);
void InstallCloseRequests(Studio& s);
void RunMainLoop(Object* app);

// The hidden engine objects and the program's private classes.
void CreatePrivateClasses(Studio& s);
void DeletePrivateClasses(Studio& s);
void CreateEngineObjects(Studio& s);
// Appends the engine objects, in their order, as members to a group's tag list.
void AddEngineObjects(Studio& s, TagList& tags);
void InstallLampNotification(Studio& s);
void WireEngineObjects(Studio& s);
void InstallMidiModeNotifications(Studio& s);
void RunStartActions(Studio& s);

// The windows, in their order of creation, and their notifications.
Object* MakeMainWindow(Studio& s);
Object* MakeAboutWindow();
Object* MakeDrumpadWindow(Studio& s);
Object* MakePianoWindow(Studio& s);
Object* MakeExportWindow(Studio& s);
Object* MakeMidiInfoWindow(Studio& s);
Object* MakeSettingsWindow(Studio& s);
Object* MakeInfoWindow();
void InstallSettingsNotifications(Studio& s);
void InstallDrumSettingsNotifications(Studio& s);
void InstallMasterVolumeNotifications(Studio& s);
void InstallMainWindowNotifications(Studio& s);
void InstallPianoWindowNotifications(Studio& s);
void InstallExportWindowNotifications(Studio& s);

// What brings the studio to life before the main window opens. The information window
// is the only one open meanwhile: the instruments load in the main task, so no input
// is served until the main window opens.
#include <classes/midi/midi.h>
#include <classes/pi/pi.h>
#include <studio/studio.h>

namespace {

void ShowMidiDevices(Studio& s)
{
    const UsbMidiDeviceTable& t = s.UsbMidi;
    for (int slot = 0; slot < kUsbMidiSlots; ++slot) {
        const STRPTR texts[kMidiInfoRows] = {t.product[slot], t.manufacturer[slot], t.vendor[slot],
                                             t.cls[slot]};
        for (int row = 0; row < kMidiInfoRows; ++row) {
            SetAttrs(s.MidiInfoText[slot][row], MUIA_Text_Contents, texts[row], TAG_DONE);
        }
    }
}

} // namespace

void RunStartActions(Studio& s)
{
    DoMethod(s.PianoSampler, MUIM_Pi_CreateVoices);
    SetAttrs(s.InfoWindow, MUIA_Window_Open, TRUE, TAG_DONE);
    // The piano loads the path its settings string holds and renders its keys here.
    SetAttrs(s.PianoSampler, MUIA_Pi_PathObject, s.PianoPath, TAG_DONE);
    ShowMidiDevices(s);
    // The MIDI inputs' targets, before the settings load and before any receiver
    // starts: each input's drum targets 1 to 9 are the pads in slot order, then the
    // piano.
    for (Object* input : s.MidiInput) {
        for (int slot = 0; slot < kDrumSlotCount; ++slot) {
            SetAttrs(input, MUIA_Midi_Drum1 + slot, s.DrumPad[kDrumSlotPad[slot]], TAG_DONE);
        }
        SetAttrs(input, MUIA_Midi_Piano, s.PianoSampler, TAG_DONE);
    }
    DoMethod(s.App, MUIM_Application_Load, MUIV_Application_Load_ENV);
    SetAttrs(s.InfoWindow, MUIA_Window_Open, FALSE, TAG_DONE);
    SetAttrs(s.MainWindow, MUIA_Window_Open, TRUE, TAG_DONE);
}

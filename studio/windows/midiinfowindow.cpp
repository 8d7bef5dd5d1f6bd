// The USB MIDI devices found at start-up, one group per MIDI input.
#include "windowparts.h"

#include <studio/studio.h>
#include <studio/taglist.h>

namespace {

// Indexed by slot, so SlotGroup's slot must lie in 0..kUsbMidiSlots-1. The same holds for
// kRowLabels and row.
constexpr CONST_STRPTR kSlotTitles[kUsbMidiSlots] = {"Midi 1", "Midi 2", "Midi 3", "Midi 4",
                                                     "Midi 5"};
// The labels keep the system's own spelling.
constexpr CONST_STRPTR kRowLabels[kMidiInfoRows] = {"Product", "Manufactor", "Vendor", "Class"};

// Builds a framed two-column group in which each row is a label followed by an empty text field.
// The fields are stored in s.MidiInfoText[slot][row], so their contents can be set after the
// window exists.
Object* SlotGroup(Studio& s, int slot)
{
    TagList tags;
    tags.Add(MUIA_FrameTitle, kSlotTitles[slot])
        .Add(MUIA_Group_Columns, 2)
        .Add(MUIA_Background, MUII_GroupBack)
        .Add(MUIA_Frame, MUIV_Frame_Group);
    for (int row = 0; row < kMidiInfoRows; ++row) {
        Object* label = Label(kRowLabels[row], 0);
        s.MidiInfoText[slot][row] = MUI_NewObject(MUIC_Text, MUIA_Background, MUII_TextBack,
                                                  MUIA_Frame, MUIV_Frame_Text, TAG_DONE);
        tags.Add(Child, label).Add(Child, s.MidiInfoText[slot][row]);
    }
    // Done() closes the accumulated tag list before MUI reads it.
    return MUI_NewObjectA(MUIC_Group, tags.Done());
}

} // namespace

// Stacks one SlotGroup per MIDI input, in slot order, in a single group that becomes the window's
// root.
Object* MakeMidiInfoWindow(Studio& s)
{
    TagList root;
    for (int slot = 0; slot < kUsbMidiSlots; ++slot) {
        root.Add(Child, SlotGroup(s, slot));
    }
    return MakeWindow("Midi Info", MAKE_ID('H', 'R', 'L', '6'),
                      MUI_NewObjectA(MUIC_Group, root.Done()));
}

// The drum pad window: nine pads of different sizes in two rows. Each pad stands in a
// column of its own, alone or with a spacer above or below it.
#include "gui.h"
#include "studio.h"
#include "taglist.h"

#include <classes/drum/drum.h>

namespace {

// Values of the group attribute 0x8042C008 that go with the spacers.
enum class PadPlace : LONG { AboveSpacer = 0, Alone = 1, UnderSpacer = 2 };

// The pads in their order of creation: label (also the function key) and size.
struct PadSpec {
    int index; // into DrumPad
    CONST_STRPTR label;
    LONG size;
};
constexpr PadSpec kPads[kDrumSlotCount] = {
    {0, "F1", 100}, {1, "F2", 150}, {2, "F3", 300}, {3, "F4", 150}, {4, "F5", 100},
    {7, "F8", 200}, {5, "F6", 300}, {6, "F7", 300}, {8, "F9", 200},
};

void MakePads(Studio& s)
{
    for (const PadSpec& pad : kPads) {
        s.DrumPad[pad.index] = MUI_NewObject(MUIC_Drum, MUIA_Drum_Key, pad.label, MUIA_Drum_Width,
                                             pad.size, MUIA_Drum_Height, pad.size, TAG_DONE);
    }
}

Object* PadColumn(PadPlace place, Object* pad)
{
    TagList tags;
    tags.Add(MUIA_Group_Value8042C008, static_cast<LONG>(place));
    if (place == PadPlace::UnderSpacer) {
        tags.Add(Child, Spacer());
    }
    tags.Add(Child, pad);
    if (place == PadPlace::AboveSpacer) {
        tags.Add(Child, Spacer());
    }
    return MUI_NewObjectA(MUIC_Group, tags.Done());
}

Object* PadRow1(Studio& s)
{
    Object* f1 = PadColumn(PadPlace::UnderSpacer, s.DrumPad[0]);
    Object* f2 = PadColumn(PadPlace::Alone, s.DrumPad[1]);
    Object* f3 = PadColumn(PadPlace::AboveSpacer, s.DrumPad[2]);
    Object* f4 = PadColumn(PadPlace::Alone, s.DrumPad[3]);
    Object* f5 = PadColumn(PadPlace::UnderSpacer, s.DrumPad[4]);
    return MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, Child, Spacer(), Child, f1, Child, f2,
                         Child, Spacer(), Child, f3, Child, Spacer(), Child, f4, Child, f5, Child,
                         Spacer(), TAG_DONE);
}

Object* PadRow2(Studio& s)
{
    Object* f8 = PadColumn(PadPlace::Alone, s.DrumPad[7]);
    Object* f6 = PadColumn(PadPlace::UnderSpacer, s.DrumPad[5]);
    Object* f7 = PadColumn(PadPlace::UnderSpacer, s.DrumPad[6]);
    Object* f9 = PadColumn(PadPlace::Alone, s.DrumPad[8]);
    return MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, Child, f8, Child, f6, Child, Spacer(),
                         Child, f7, Child, f9, TAG_DONE);
}

} // namespace

Object* MakeDrumpadWindow(Studio& s)
{
    MakePads(s);
    Object* row1 = PadRow1(s);
    Object* row2 = PadRow2(s);
    Object* pads =
        MUI_NewObject(MUIC_Group, MUIA_Background, MUII_GroupBack, MUIA_Frame, MUIV_Frame_Group,
                      Child, row1, Child, Spacer(), Child, row2, TAG_DONE);
    Object* root = MUI_NewObject(MUIC_Group, Child, pads, TAG_DONE);
    return MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Drumpad", MUIA_Window_ID,
                         MAKE_ID('H', 'R', 'L', '3'), MUIA_Window_SizeGadget, TRUE,
                         MUIA_Window_AppWindow, TRUE, MUIA_Window_DragBar, TRUE,
                         MUIA_Window_DepthGadget, TRUE, MUIA_Window_CloseGadget, TRUE,
                         MUIA_Window_RootObject, root, TAG_DONE);
}

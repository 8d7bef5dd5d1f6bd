// The drum pad window: nine pads of different sizes in two rows. Each pad stands in a
// column of its own, alone or with a spacer above or below it; the pads are objects
// of the drum pad class and take their place in these columns with that class.
#include "gui.h"
#include "studio.h"
#include "taglist.h"

namespace {

// Values of the group attribute 0x8042C008 that go with the spacers.
enum class PadPlace : LONG { AboveSpacer = 0, Alone = 1, UnderSpacer = 2 };

Object* PadColumn(PadPlace place)
{
    TagList tags;
    tags.Add(MUIA_Group_Value8042C008, static_cast<LONG>(place));
    if (place == PadPlace::UnderSpacer) {
        tags.Add(Child, Spacer());
    }
    // The pad goes between the spacers.
    if (place == PadPlace::AboveSpacer) {
        tags.Add(Child, Spacer());
    }
    return MUI_NewObjectA(MUIC_Group, tags.Done());
}

Object* PadRow1()
{
    Object* f1 = PadColumn(PadPlace::UnderSpacer);
    Object* f2 = PadColumn(PadPlace::Alone);
    Object* f3 = PadColumn(PadPlace::AboveSpacer);
    Object* f4 = PadColumn(PadPlace::Alone);
    Object* f5 = PadColumn(PadPlace::UnderSpacer);
    return MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, Child, Spacer(), Child, f1, Child, f2,
                         Child, Spacer(), Child, f3, Child, Spacer(), Child, f4, Child, f5, Child,
                         Spacer(), TAG_DONE);
}

Object* PadRow2()
{
    Object* f8 = PadColumn(PadPlace::Alone);
    Object* f6 = PadColumn(PadPlace::UnderSpacer);
    Object* f7 = PadColumn(PadPlace::UnderSpacer);
    Object* f9 = PadColumn(PadPlace::Alone);
    return MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, Child, f8, Child, f6, Child, Spacer(),
                         Child, f7, Child, f9, TAG_DONE);
}

} // namespace

Object* MakeDrumpadWindow()
{
    Object* row1 = PadRow1();
    Object* row2 = PadRow2();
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

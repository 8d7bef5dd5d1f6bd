// The drum pad window: nine pads of different sizes in two rows. Each pad stands in a
// column of its own, alone or with a spacer above or below it. On a screen smaller
// than the window the pads ask for, every pad is drawn smaller by one factor.
#include "windowparts.h"

#include <algorithm>
#include <classes/drum/drum.h>
#include <intuition/intuition.h>
#include <studio/studio.h>
#include <studio/taglist.h>

namespace {

// Values of the group attribute 0x8042C008 that go with the spacers.
enum class PadPlace : LONG { AboveSpacer = 0, Alone = 1, UnderSpacer = 2 };

// The pads in their order of creation: label (also the function key), size and row.
struct PadSpec {
    int index; // into DrumPad
    CONST_STRPTR label;
    LONG size;
    int row; // 0 or 1
};
constexpr int kRows = 2;
constexpr PadSpec kPads[kDrumSlotCount] = {
    {0, "F1", 100, 0}, {1, "F2", 150, 0}, {2, "F3", 300, 0}, {3, "F4", 150, 0}, {4, "F5", 100, 0},
    {7, "F8", 200, 1}, {5, "F6", 300, 1}, {6, "F7", 300, 1}, {8, "F9", 200, 1},
};

// What the window's frames and spacing and a desktop's window border and title bar
// take around the pads.
constexpr LONG kRoomAroundWidth = 48;
constexpr LONG kRoomAroundHeight = 80;
constexpr LONG kFullSize = 100; // percent
constexpr LONG kLeastSize = 25; // percent: a pad stays a target a mouse hits

// The pads' sizes in percent of those asked for: all of it on a screen that holds the
// window they ask for, less on a smaller one. The rows stand side by side in width
// and one above the other in height.
LONG PadPercent()
{
    LONG rowWidth[kRows] = {};
    LONG rowHeight[kRows] = {};
    for (const PadSpec& pad : kPads) {
        rowWidth[pad.row] += pad.size;
        rowHeight[pad.row] = std::max(rowHeight[pad.row], pad.size);
    }
    const LONG width = std::max(rowWidth[0], rowWidth[1]);
    const LONG height = rowHeight[0] + rowHeight[1];
    Screen* screen = LockPubScreen(nullptr);
    if (screen == nullptr) {
        return kFullSize;
    }
    const LONG percent =
        std::min({kFullSize, (screen->Width - kRoomAroundWidth) * kFullSize / width,
                  (screen->Height - kRoomAroundHeight) * kFullSize / height});
    UnlockPubScreen(nullptr, screen);
    return std::max(percent, kLeastSize);
}

void MakePads(Studio& s)
{
    const LONG percent = PadPercent();
    for (const PadSpec& pad : kPads) {
        const LONG size = pad.size * percent / kFullSize;
        s.DrumPad[pad.index] = MUI_NewObject(MUIC_Drum, MUIA_Drum_Key, pad.label, MUIA_Drum_Width,
                                             size, MUIA_Drum_Height, size, TAG_DONE);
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

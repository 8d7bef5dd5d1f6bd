// Area.mui's record: what every visible object has.
#pragma once

#include "mui_private.h"

namespace mui {

struct AreaData {
    AreaWidget* widget = nullptr; // made with the object, deleted with it
    QWidget* content = nullptr;   // a gadget's Qt widget in the inner box, or NULL
    LONG frame = MUIV_Frame_None;
    LONG background = -1; // -1: none given
    LONG inputMode = MUIV_InputMode_None;
    bool fillArea = false;
    bool showMe = true;
    bool pressed = false;
    bool selected = false;
    bool disabled = false;
    LONG weight = 100;
    LONG horizWeight = -1; // -1: MUIA_Weight
    LONG vertWeight = -1;
    LONG fixWidth = 0;
    LONG fixHeight = 0;
    LONG innerSpacing[4] = {-1, -1, -1, -1}; // left, top, right, bottom; -1: the frame's
    std::string frameTitle;
    std::string shortHelp;
    Object* contextMenu = nullptr;
    bool setup = false; // between MUIM_Setup and MUIM_Cleanup
    MUI_RenderInfo renderInfo;
    RastPort* drawing = nullptr; // the rastport while MUIM_Draw runs
    ULONG redrawFlags = 0;       // flags of MUI_Redraw for the paint it asked for
    MUI_MinMax minMax;           // what MUIM_AskMinMax answered last
    // The size along its group that a balance beside it gave it (0: none); it keeps
    // that size until a balance changes it again.
    LONG balancedSize = 0;
};

AreaData* AreaOf(Object* obj); // NULL for an object that is no area

// Asks every area of the tree for its sizes (members first) and gives them to the
// widgets.
void UpdateMinMaxTree(Object* obj);
// Sends MUIM_Setup / MUIM_Cleanup to the areas of a tree that need it.
void SetupTree(Object* obj, MUI_RenderInfo* info);
void CleanupTree(Object* obj);
// Outer and inner box in window coordinates.
struct Box {
    LONG left = 0;
    LONG top = 0;
    LONG width = 0;
    LONG height = 0;
};
Box OuterBox(Object* obj);
Box InnerBox(Object* obj);
// Frame insets of a frame number (left, top, right, bottom).
void FrameInsets(LONG frame, bool titled, LONG insets[4]);
// Sets the pressed state without a notification (a click that did not complete).
void ClearPressedQuietly(Object* obj);
// The frame and inner spacing of an area (left, top, right, bottom).
void AreaInsets(const AreaData* data, LONG insets[4]);

// The widget side of an area (area_widget.cpp). The MUI logic keeps the state in the
// record; these make the widget show it.
constexpr ULONG kAreaShown = 1 << 0;   // showMe
constexpr ULONG kAreaEnabled = 1 << 1; // disabled
constexpr ULONG kAreaHelp = 1 << 2;    // shortHelp
constexpr ULONG kAreaLook = 1 << 3;    // background, selected: painted again
void MakeAreaWidget(Object* obj, AreaData* data);
void DeleteAreaWidget(AreaData* data);
void ShowAreaState(AreaData* data, ULONG changes);
// Paints the area at once with MUIM_Draw of `flags` (MUI_Redraw), when it shows.
void RepaintArea(Object* obj, ULONG flags);
// Adds the sizes of a gadget's Qt widget (the area's content), if it has one.
void AddContentMinMax(const AreaData* data, MUI_MinMax* mm);

// Holds an object's widget at the size a balance gave it, along its group.
void HoldBalancedSize(Object* obj);

} // namespace mui

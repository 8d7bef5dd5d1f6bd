// Area.mui: everything that shows something. An area owns one widget; its inner box
// (_mleft, _mtop, _mwidth, _mheight) is given in window coordinates.
#pragma once

#include <muimaster/input.h>
#include <muimaster/notify.h>

constexpr CONST_STRPTR MUIC_Area = "Area.mui";
constexpr CONST_STRPTR MUIC_Rectangle = "Rectangle.mui";

constexpr Tag MUIA_Background = 0x80420181;  // IS. LONG: MUII_* number
constexpr Tag MUIA_Frame = 0x80420182;       // I.. LONG: MUIV_Frame_*
constexpr Tag MUIA_FrameTitle = 0x80420183;  // I.. STRPTR (copied)
constexpr Tag MUIA_FillArea = 0x80420184;    // IS. BOOL
constexpr Tag MUIA_ShowMe = 0x80420185;      // ISG BOOL: hidden objects take no room
constexpr Tag MUIA_InputMode = 0x80420186;   // I.. LONG: MUIV_InputMode_*
constexpr Tag MUIA_Pressed = 0x80420187;     // ..G BOOL: TRUE on press, FALSE on a click
constexpr Tag MUIA_Selected = 0x80420188;    // ISG BOOL
constexpr Tag MUIA_Weight = 0x80420189;      // I.. LONG: share of a group's room (100)
constexpr Tag MUIA_HorizWeight = 0x8042018A; // I.. LONG
constexpr Tag MUIA_VertWeight = 0x8042018B;  // I.. LONG
constexpr Tag MUIA_FixWidth = 0x8042018C;    // I.. LONG: pixels
constexpr Tag MUIA_FixHeight = 0x8042018D;   // I.. LONG: pixels
constexpr Tag MUIA_ShortHelp = 0x8042018E;   // ISG STRPTR (copied): the bubble help
constexpr Tag MUIA_ContextMenu = 0x8042018F; // ISG Object*: a Menustrip.mui, not owned
constexpr Tag MUIA_Disabled = 0x80420190;    // ISG BOOL
constexpr Tag MUIA_CycleChain = 0x80420191;  // ISG BOOL: accepted
constexpr Tag MUIA_LeftEdge = 0x80420192;    // ..G LONG: outer box, window coordinates
constexpr Tag MUIA_TopEdge = 0x80420193;     // ..G LONG
constexpr Tag MUIA_Width = 0x80420194;       // ..G LONG
constexpr Tag MUIA_Height = 0x80420195;      // ..G LONG
constexpr Tag MUIA_Font = 0x80420196;        // I.. IPTR: accepted
constexpr Tag MUIA_InnerLeft = 0x80420197;   // I.. LONG: spacing inside the frame
constexpr Tag MUIA_InnerTop = 0x80420198;    // I.. LONG
constexpr Tag MUIA_InnerRight = 0x80420199;  // I.. LONG
constexpr Tag MUIA_InnerBottom = 0x8042019A; // I.. LONG
constexpr Tag MUIA_Timer = 0x8042019B;       // ..G LONG: accepted

// Attributes the system gives by value only; accepted, nothing reads them back.
constexpr Tag MUIA_Area_Value80423247 = 0x80423247;
constexpr Tag MUIA_Area_Value8042A9C7 = 0x8042A9C7;
constexpr Tag MUIA_Group_Value8042C008 = 0x8042C008;
constexpr Tag MUIA_Group_Value8042CC64 = 0x8042CC64;

constexpr IPTR MUIM_AskMinMax = 0x804201C0;
constexpr IPTR MUIM_Draw = 0x804201C1;
constexpr IPTR MUIM_Setup = 0x804201C2;
constexpr IPTR MUIM_Cleanup = 0x804201C3;
constexpr IPTR MUIM_Show = 0x804201C4;
constexpr IPTR MUIM_Hide = 0x804201C5;
constexpr IPTR MUIM_HandleEvent = 0x804201C6;
constexpr IPTR MUIM_ContextMenuChoice = 0x804201C7;

constexpr LONG MUIV_InputMode_None = 0;
constexpr LONG MUIV_InputMode_RelVerify = 1;
constexpr LONG MUIV_InputMode_Immediate = 2;
constexpr LONG MUIV_InputMode_Toggle = 3;

constexpr LONG MUIV_Frame_None = 0;
constexpr LONG MUIV_Frame_Button = 1;
constexpr LONG MUIV_Frame_ImageButton = 2;
constexpr LONG MUIV_Frame_Text = 3;
constexpr LONG MUIV_Frame_String = 4;
constexpr LONG MUIV_Frame_ReadList = 5;
constexpr LONG MUIV_Frame_InputList = 6;
constexpr LONG MUIV_Frame_Prop = 7;
constexpr LONG MUIV_Frame_Gauge = 8;
constexpr LONG MUIV_Frame_Group = 9;
constexpr LONG MUIV_Frame_PopUp = 10;
constexpr LONG MUIV_Frame_Virtual = 11;
constexpr LONG MUIV_Frame_Slider = 12;

// Backgrounds and images by number.
constexpr LONG MUII_WindowBack = 0;
constexpr LONG MUII_ButtonBack = 2;
constexpr LONG MUII_TextBack = 4;
constexpr LONG MUII_PopFile = 19;
constexpr LONG MUII_GroupBack = 35;
constexpr LONG MUII_StringBack = 49;

// A maximum of MUI_MAXMAX or more, above the minimum, means "as large as there is
// room for".
constexpr LONG MUI_MAXMAX = 10000;
// The largest width or height an object can have here (a long clip is far wider
// than 16 bits can say).
constexpr LONG MUI_MAXSIZE = 16777215;

// Sizes an object asks for; its class adds its own needs to what the superclass
// answered (the frame). 32-bit, so that an object may be wider than 32,767 pixels.
struct MUI_MinMax {
    LONG MinWidth = 0;
    LONG MinHeight = 0;
    LONG MaxWidth = 0;
    LONG MaxHeight = 0;
    LONG DefWidth = 0;
    LONG DefHeight = 0;
};

struct MUIP_AskMinMax {
    IPTR MethodID;
    MUI_MinMax* MinMaxInfo;
};
static_assert(IsMessageLayout<MUIP_AskMinMax>());

constexpr ULONG MADF_DRAWOBJECT = 1 << 0; // draw the whole object
constexpr ULONG MADF_DRAWUPDATE = 1 << 1; // draw what changed

struct MUIP_Draw {
    IPTR MethodID;
    IPTR flags;
};
static_assert(IsMessageLayout<MUIP_Draw>());

struct MUI_RenderInfo;

struct MUIP_Setup {
    IPTR MethodID;
    MUI_RenderInfo* RenderInfo;
};
static_assert(IsMessageLayout<MUIP_Setup>());

struct MUIP_HandleEvent {
    IPTR MethodID;
    IntuiMessage* imsg; // NULL for an event without a message
    IPTR muikey;
};
static_assert(IsMessageLayout<MUIP_HandleEvent>());

struct MUIP_ContextMenuChoice {
    IPTR MethodID;
    Object* item;
};
static_assert(IsMessageLayout<MUIP_ContextMenuChoice>());

struct RastPort;

// What an object is drawn with while its window is open.
struct MUI_RenderInfo {
    Object* mri_WindowObject = nullptr;
    RastPort* mri_RastPort = nullptr;
    Window* mri_Window = nullptr;
};

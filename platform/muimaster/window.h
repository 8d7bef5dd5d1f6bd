// Window.mui: a window with a root object, a menu strip, gadgets, drops and the
// event handlers of its objects.
#pragma once

#include <muimaster/input.h>
#include <muimaster/notify.h>

constexpr CONST_STRPTR MUIC_Window = "Window.mui";

constexpr Tag MUIA_Window_Title = 0x80420101;                   // ISG STRPTR (copied)
constexpr Tag MUIA_Window_ID = 0x80420102;                      // ISG ULONG: keeps place and size
constexpr Tag MUIA_Window_Open = 0x80420103;                    // .SG BOOL
constexpr Tag MUIA_Window_CloseRequest = 0x80420104;            // ..G BOOL: set by the close gadget
constexpr Tag MUIA_Window_Menustrip = 0x80420105;               // I.G Object*: Menustrip.mui, owned
constexpr Tag MUIA_Window_AppWindow = 0x80420106;               // I.G BOOL: takes dropped files
constexpr Tag MUIA_Window_SizeGadget = 0x80420107;              // I.. BOOL
constexpr Tag MUIA_Window_DragBar = 0x80420108;                 // I.. BOOL
constexpr Tag MUIA_Window_DepthGadget = 0x80420109;             // I.. BOOL
constexpr Tag MUIA_Window_CloseGadget = 0x8042010A;             // I.. BOOL
constexpr Tag MUIA_Window_UseBottomBorderScroller = 0x8042010B; // I.. BOOL
constexpr Tag MUIA_Window_UseRightBorderScroller = 0x8042010C;  // I.. BOOL
constexpr Tag MUIA_Window_RootObject = 0x8042010D;              // ISG Object*: owned
constexpr Tag MUIA_Window_MouseObject = 0x8042010E;             // ..G Object*: under the mouse
constexpr Tag MUIA_Window_Window = 0x8042010F;                  // ..G Window*: for SetWindowPointer
constexpr Tag MUIA_Window_Activate = 0x80420110;                // ISG BOOL
constexpr Tag MUIA_Window_Sleep = 0x80420111;                   // .SG BOOL: busy pointer, no input
constexpr Tag MUIA_Window_Width = 0x80420112;                   // I.G LONG: inner size
constexpr Tag MUIA_Window_Height = 0x80420113;                  // I.G LONG
constexpr Tag MUIA_Window_LeftEdge = 0x80420114;                // ..G LONG
constexpr Tag MUIA_Window_TopEdge = 0x80420115;                 // ..G LONG

// MUIA_Window_Width and _Height at creation: the size a window opens at while it has
// no kept place, in pixels or as a share of the screen; without them it opens at its
// objects' default size. Either way never smaller than its objects' minimum.
constexpr LONG MUIV_Window_Width_Screen(LONG percent)
{
    return -200 - percent;
}
constexpr LONG MUIV_Window_Height_Screen(LONG percent)
{
    return -200 - percent;
}

constexpr IPTR MUIM_Window_AddEventHandler = 0x80420140;
constexpr IPTR MUIM_Window_RemEventHandler = 0x80420141;

constexpr ULONG MUI_EventHandlerRC_Eat = 1 << 0;

// A window event handler: every intuition message of the window whose class is in
// ehn_Events goes to MUIM_HandleEvent of ehn_Object (through ehn_Class when set),
// handlers of higher ehn_Priority first, until one answers MUI_EventHandlerRC_Eat.
struct MUI_EventHandlerNode {
    MinNode ehn_Node;
    BYTE ehn_Reserved = 0;
    BYTE ehn_Priority = 0;
    UWORD ehn_Flags = 0;
    Object* ehn_Object = nullptr;
    Class* ehn_Class = nullptr;
    ULONG ehn_Events = 0;
};

struct MUIP_Window_AddEventHandler {
    IPTR MethodID;
    MUI_EventHandlerNode* ehnode;
};
static_assert(IsMessageLayout<MUIP_Window_AddEventHandler>());

using MUIP_Window_RemEventHandler = MUIP_Window_AddEventHandler;

// Four-character identifiers such as MUIA_Window_ID 'HRL1'.
constexpr ULONG MAKE_ID(char a, char b, char c, char d)
{
    return (ULONG(UBYTE(a)) << 24) | (ULONG(UBYTE(b)) << 16) | (ULONG(UBYTE(c)) << 8) |
           ULONG(UBYTE(d));
}

// Application.mui: the application object, its windows, the input loop, the
// push-method queue, input handlers and the stored settings.
#pragma once

#include <muimaster/notify.h>

constexpr CONST_STRPTR MUIC_Application = "Application.mui";

constexpr Tag MUIA_Application_Title = 0x80420081;       // I.G STRPTR
constexpr Tag MUIA_Application_Author = 0x80420082;      // I.G STRPTR
constexpr Tag MUIA_Application_Description = 0x80420083; // I.G STRPTR
constexpr Tag MUIA_Application_Base = 0x80420084;        // I.G STRPTR: name of the settings
constexpr Tag MUIA_Application_Window = 0x80420085;      // I.. Object*: a window (repeatable)
constexpr Tag MUIA_Application_Sleep = 0x80420086;       // .SG BOOL: nests; busy and deaf
constexpr Tag MUIA_Application_Version = 0x80420087;     // I.G STRPTR
constexpr Tag MUIA_Application_Copyright = 0x80420088;   // I.G STRPTR
constexpr Tag MUIA_Application_WindowList = 0x80420089;  // ..G MinList*: its windows

constexpr IPTR MUIM_Application_NewInput = 0x804200C0;
constexpr IPTR MUIM_Application_ReturnID = 0x804200C1;
constexpr IPTR MUIM_Application_PushMethod = 0x804200C2;
constexpr IPTR MUIM_Application_AddInputHandler = 0x804200C3;
constexpr IPTR MUIM_Application_RemInputHandler = 0x804200C4;
constexpr IPTR MUIM_Application_Save = 0x804200C5;
constexpr IPTR MUIM_Application_Load = 0x804200C6;
constexpr IPTR MUIM_Application_AboutMUI = 0x804200C7;
constexpr IPTR MUIM_Application_OpenConfigWindow = 0x804200C8;

constexpr LONG MUIV_Application_ReturnID_Quit = -1;
constexpr LONG MUIV_Application_Save_ENV = 0;
constexpr LONG MUIV_Application_Save_ENVARC = -1;
constexpr LONG MUIV_Application_Load_ENV = 0;
constexpr LONG MUIV_Application_Load_ENVARC = -1;

// The input loop:
//     ULONG sigs = 0;
//     while (DoMethod(app, MUIM_Application_NewInput, &sigs) != MUIV_Application_ReturnID_Quit) {
//         if (sigs) { sigs = Wait(sigs | SIGBREAKF_CTRL_C); if (sigs & SIGBREAKF_CTRL_C) break; }
//     }
// NewInput takes the signals that arrived in *signal, serves all pending input,
// pushed methods and input handlers, and leaves in *signal the signals to wait for.
// It answers a ReturnID or a chosen menu item's user data, else 0.
struct MUIP_Application_NewInput {
    IPTR MethodID;
    ULONG* signal;
};
static_assert(IsMessageLayout<MUIP_Application_NewInput>());

struct MUIP_Application_ReturnID {
    IPTR MethodID;
    IPTR retid;
};
static_assert(IsMessageLayout<MUIP_Application_ReturnID>());

// From any task: `count` words follow (the method and its arguments); they are
// copied, and the method runs on `dest` in the main task inside NewInput, in the
// order of the pushes. FALSE when nothing was queued: a bad count, a `dest` that is
// no live object, or a queue that already holds MUI_PUSHMETHOD_MAX_QUEUED methods (a
// process that pushes faster than the main task serves, a MIDI flood while the main
// task is busy, never grows the queue without end). A method whose `dest` is disposed
// before it runs is dropped. The application itself must outlive every task that
// pushes to it: its objects end their processes when they are disposed.
struct MUIP_Application_PushMethod {
    IPTR MethodID;
    Object* dest;
    IPTR count;
    // followed by `count` words
};
static_assert(IsMessageLayout<MUIP_Application_PushMethod>());
constexpr ULONG MUI_PUSHMETHOD_MAX_WORDS = 64;
constexpr ULONG MUI_PUSHMETHOD_MAX_QUEUED = 10000;

// An input handler: when one of ihn_Signals arrives, ihn_Method is sent to
// ihn_Object inside NewInput. The node stays the caller's; remove it before freeing it.
struct MUI_InputHandlerNode {
    MinNode ihn_Node;
    Object* ihn_Object = nullptr;
    ULONG ihn_Signals = 0;
    ULONG ihn_Flags = 0;
    ULONG ihn_Method = 0;
};

struct MUIP_Application_AddInputHandler {
    IPTR MethodID;
    MUI_InputHandlerNode* ihnode;
};
static_assert(IsMessageLayout<MUIP_Application_AddInputHandler>());

using MUIP_Application_RemInputHandler = MUIP_Application_AddInputHandler;

// MUIV_Application_Save_ENV / _ENVARC, or the name of a file.
struct MUIP_Application_Save {
    IPTR MethodID;
    IPTR name;
};
static_assert(IsMessageLayout<MUIP_Application_Save>());

using MUIP_Application_Load = MUIP_Application_Save;

struct MUIP_Application_AboutMUI {
    IPTR MethodID;
    Object* refwindow;
};
static_assert(IsMessageLayout<MUIP_Application_AboutMUI>());

struct MUIP_Application_OpenConfigWindow {
    IPTR MethodID;
    IPTR flags;
    CONST_STRPTR classid;
};
static_assert(IsMessageLayout<MUIP_Application_OpenConfigWindow>());

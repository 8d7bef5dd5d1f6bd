// Notify.mui, the root of every MUI class, and Family.mui, a list of member objects.
// Identifiers of this layer's MUI names lie in 0x80420000..0x80422FFF; the ones the
// system gives by value (0x80423247, 0x8042A9C7, 0x8042C008, 0x8042CC64) lie above.
// Each attribute is commented with I (creation), S (set), G (get) and its type.
#pragma once

#include <intuition/classes.h>
#include <utility/hooks.h>

constexpr CONST_STRPTR MUIC_Notify = "Notify.mui";
constexpr CONST_STRPTR MUIC_Family = "Family.mui";

// ---- Notify attributes -------------------------------------------------------
constexpr Tag MUIA_ApplicationObject = 0x80420001; // ..G Object*: the application
constexpr Tag MUIA_AppMessage = 0x80420002;        // ..G AppMessage*: set by a drop
constexpr Tag MUIA_NoNotify = 0x80420003;          // .S. BOOL: this set fires nothing
constexpr Tag MUIA_Parent = 0x80420004;            // ..G Object*: the group, window, ...
constexpr Tag MUIA_Revision = 0x80420005;          // ..G LONG
constexpr Tag MUIA_UserData = 0x80420006;          // ISG IPTR
constexpr Tag MUIA_Version = 0x80420007;           // ..G LONG
constexpr Tag MUIA_WindowObject = 0x80420008;      // ..G Object*: the window
constexpr Tag MUIA_ExportID = 0x80420009;          // ISG ULONG: key of the stored value
constexpr Tag MUIA_HelpNode = 0x8042000A;          // ISG STRPTR: accepted, unused

// ---- Notify methods ----------------------------------------------------------
constexpr IPTR MUIM_CallHook = 0x80420020;
constexpr IPTR MUIM_Export = 0x80420021;
constexpr IPTR MUIM_Import = 0x80420022;
constexpr IPTR MUIM_FindUData = 0x80420023;
constexpr IPTR MUIM_GetUData = 0x80420024;
constexpr IPTR MUIM_KillNotify = 0x80420025;
constexpr IPTR MUIM_KillNotifyObj = 0x80420026;
constexpr IPTR MUIM_MultiSet = 0x80420027;
constexpr IPTR MUIM_NoNotifySet = 0x80420028;
constexpr IPTR MUIM_Notify = 0x80420029;
constexpr IPTR MUIM_Set = 0x8042002A;
constexpr IPTR MUIM_SetUData = 0x8042002B;
constexpr IPTR MUIM_ConnectParent = 0x8042002C;    // sent by a group, window or family
constexpr IPTR MUIM_DisconnectParent = 0x8042002D; // to a member it takes or lets go
constexpr IPTR MUIM_GetText = 0x8042002E;          // the text an object shows (tests)

// ---- Special values ----------------------------------------------------------
constexpr IPTR MUIV_EveryTime = 0x80421000;       // trigger value: every set
constexpr IPTR MUIV_TriggerValue = 0x80421001;    // argument: the value that was set
constexpr IPTR MUIV_NotTriggerValue = 0x80421002; // argument: !value
constexpr IPTR MUIV_Notify_Self = 0x80421010;     // targets
constexpr IPTR MUIV_Notify_Window = 0x80421011;
constexpr IPTR MUIV_Notify_Application = 0x80421012;
constexpr IPTR MUIV_Notify_Parent = 0x80421013;

// ---- Messages ----------------------------------------------------------------
// MUIM_Notify: the action is FollowParams words, the method first.
struct MUIP_Notify {
    IPTR MethodID;
    IPTR TrigAttr;
    IPTR TrigVal;
    APTR DestObj;
    IPTR FollowParams;
    // followed by FollowParams words
};
static_assert(IsMessageLayout<MUIP_Notify>());

struct MUIP_KillNotify {
    IPTR MethodID;
    IPTR TrigAttr;
};
static_assert(IsMessageLayout<MUIP_KillNotify>());

struct MUIP_KillNotifyObj {
    IPTR MethodID;
    IPTR TrigAttr;
    Object* dest;
};
static_assert(IsMessageLayout<MUIP_KillNotifyObj>());

struct MUIP_Set {
    IPTR MethodID;
    IPTR Attr;
    IPTR Val;
};
static_assert(IsMessageLayout<MUIP_Set>());

// The hook gets the object and the address of the first parameter word.
struct MUIP_CallHook {
    IPTR MethodID;
    struct Hook* hook;
    IPTR param1;
    // further parameters follow
};
static_assert(IsMessageLayout<MUIP_CallHook>());

struct MUIP_FindUData {
    IPTR MethodID;
    IPTR udata;
};
static_assert(IsMessageLayout<MUIP_FindUData>());

struct MUIP_GetUData {
    IPTR MethodID;
    IPTR udata;
    IPTR attr;
    IPTR* storage;
};
static_assert(IsMessageLayout<MUIP_GetUData>());

struct MUIP_SetUData {
    IPTR MethodID;
    IPTR udata;
    IPTR attr;
    IPTR val;
};
static_assert(IsMessageLayout<MUIP_SetUData>());

struct MUIP_ConnectParent {
    IPTR MethodID;
    Object* parent;
};
static_assert(IsMessageLayout<MUIP_ConnectParent>());

// One stored value of an object with MUIA_ExportID: a number or a text.
constexpr ULONG MUIV_ExportKind_None = 0;
constexpr ULONG MUIV_ExportKind_Number = 1;
constexpr ULONG MUIV_ExportKind_Text = 2;
constexpr ULONG MUI_EXPORT_TEXT_MAX = 1024;

struct MUI_ExportValue {
    ULONG kind = MUIV_ExportKind_None;
    SIPTR number = 0;
    char text[MUI_EXPORT_TEXT_MAX] = {}; // always zero-terminated
};

// MUIM_Export: a class that has a value to store fills `value` and answers TRUE.
// MUIM_Import: the class takes `value` as if it were set (notifications fire).
struct MUIP_Export {
    IPTR MethodID;
    MUI_ExportValue* value;
};
static_assert(IsMessageLayout<MUIP_Export>());

using MUIP_Import = MUIP_Export;

// MUIM_GetText: the text the object shows, cut to `size` bytes with its zero; TRUE
// when the object has a text.
struct MUIP_GetText {
    IPTR MethodID;
    STRPTR buffer;
    IPTR size;
};
static_assert(IsMessageLayout<MUIP_GetText>());

// ---- Family ------------------------------------------------------------------
constexpr Tag MUIA_Family_Child = 0x80420040; // I.. Object*: a member (repeatable)
constexpr Tag MUIA_Family_List = 0x80420041;  // ..G MinList*: see ForEachMember

constexpr IPTR MUIM_Family_AddHead = 0x80420050;
constexpr IPTR MUIM_Family_AddTail = 0x80420051;
constexpr IPTR MUIM_Family_Remove = 0x80420052;

struct MUIP_Family_Member {
    IPTR MethodID;
    Object* obj;
};
static_assert(IsMessageLayout<MUIP_Family_Member>());

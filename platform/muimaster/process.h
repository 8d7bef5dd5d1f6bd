// Process.mui: runs the source object's MUIM_Process_Process in a task of its own.
#pragma once

#include <atomic>
#include <muimaster/notify.h>

constexpr CONST_STRPTR MUIC_Process = "Process.mui";

constexpr Tag MUIA_Process_SourceClass = 0x80420340;  // I.. Class*: the body's class
constexpr Tag MUIA_Process_SourceObject = 0x80420341; // I.. Object*: gets MUIM_Process_Process
constexpr Tag MUIA_Process_Priority = 0x80420342;     // I.. LONG: accepted
constexpr Tag MUIA_Process_AutoLaunch = 0x80420343;   // I.. BOOL: launch at creation (TRUE)
constexpr Tag MUIA_Process_StackSize = 0x80420344;    // I.. LONG: accepted
constexpr Tag MUIA_Process_Name = 0x80420345;         // I.G STRPTR (copied)
constexpr Tag MUIA_Process_Task = 0x80420346;         // ..G Task*: the running body's task

// Launch starts one run of the body unless one runs; Kill sets the kill flag, sends
// CTRL-C and waits for the body to return; Signal signals a running body.
constexpr IPTR MUIM_Process_Launch = 0x80420360;
constexpr IPTR MUIM_Process_Kill = 0x80420361;
constexpr IPTR MUIM_Process_Process = 0x80420362;
constexpr IPTR MUIM_Process_Signal = 0x80420363;

// The body runs in the new task and returns when *kill is non-zero. Kill writes the
// flag from another task, so the body reads it with ProcessKillRequested, never as a
// plain ULONG: a loop that only polls could otherwise keep a stale copy and never end.
// A body that waits should wait for CTRL-C as well; Kill sends it after setting the flag.
struct MUIP_Process_Process {
    IPTR MethodID;
    ULONG* kill;
    Object* proc;
};
static_assert(IsMessageLayout<MUIP_Process_Process>());

inline bool ProcessKillRequested(ULONG* kill)
{
    static_assert(std::atomic_ref<ULONG>::required_alignment <= alignof(ULONG));
    return std::atomic_ref<ULONG>(*kill).load(std::memory_order_acquire) != 0;
}

struct MUIP_Process_Signal {
    IPTR MethodID;
    IPTR sigs;
};
static_assert(IsMessageLayout<MUIP_Process_Signal>());

struct MUIP_Process_Kill {
    IPTR MethodID;
    IPTR maxdelay; // accepted: disposal and Kill always wait
};
static_assert(IsMessageLayout<MUIP_Process_Kill>());

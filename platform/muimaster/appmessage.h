// What a drop of files on an AppWindow delivers: one argument per file, each a lock
// on the file's drawer and the file's name in it.
#pragma once

#include <dos/dos.h>
#include <exec/exec.h>

struct WBArg {
    BPTR wa_Lock = ZERO;
    STRPTR wa_Name = nullptr;
};

constexpr UWORD AMTYPE_APPWINDOW = 7;

// Valid during the notifications of the drop (MUIA_AppMessage); MUI frees it after.
struct AppMessage {
    Message am_Message;
    UWORD am_Type = AMTYPE_APPWINDOW;
    IPTR am_UserData = 0;
    IPTR am_ID = 0;
    LONG am_NumArgs = 0;
    WBArg* am_ArgList = nullptr;
    UWORD am_Version = 1;
    UWORD am_Class = 0;
    WORD am_MouseX = 0; // window coordinates of the drop
    WORD am_MouseY = 0;
    ULONG am_Seconds = 0;
    ULONG am_Micros = 0;
};

// The one file requester the system opens itself: asks for one file and hands back
// the full path, the drawer and the file name.
#pragma once

#include <exec/types.h>

// The path buffer holds at least this many bytes, the drawer and file buffers exactly
// this many; the joined path is limited to it, terminator included.
constexpr ULONG FILEREQUEST_BUFFER_SIZE = 150;

// Results.
constexpr LONG FILEREQUEST_CHOSEN = 1;        // path, drawer and file hold the choice
constexpr LONG FILEREQUEST_CANCELLED = 0;     // path holds "0"
constexpr LONG FILEREQUEST_NO_REQUESTER = -1; // path holds "-1"
// The choice does not fit the buffers (or cannot be joined): path holds "", drawer
// and file are left as they were. A cut path would name another file.
constexpr LONG FILEREQUEST_TOO_LONG = -2;

// `initialDrawer` may be the `drawer` buffer and `initialFile` the `file` buffer:
// each caller passes its remembered choice both ways, so the requester reopens where
// the last choice through that caller ended. Blocks the calling task (the main task)
// until the user closes the requester.
LONG FileRequest(CONST_STRPTR title, LONG saveMode, CONST_STRPTR pattern,
                 CONST_STRPTR initialDrawer, STRPTR path, STRPTR drawer, STRPTR file,
                 CONST_STRPTR initialFile);

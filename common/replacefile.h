// What stands at a path a file is to be written to, and asking before a chosen file
// is written over, as desktop programs do. Main task only.
#pragma once

#include <intuition/classes.h>

enum class PathHolds {
    Nothing,   // a new file may be made there
    PlainFile, // a file that a finished one may replace
    Other,     // a drawer, a device or a pipe: never written over; IoErr tells
};

PathHolds WhatPathHolds(CONST_STRPTR path);

// TRUE when no plain file is at `path` (what else may be there, the writer refuses
// with its reason), or the user answers "Yes" to the question whether the file there
// may be replaced; FALSE after "No".
BOOL MayReplaceFile(Object* obj, Object* window, CONST_STRPTR path);

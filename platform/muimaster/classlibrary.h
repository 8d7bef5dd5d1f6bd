// Class libraries: MUI classes in shared objects named "x.mcc" under PROGDIR:mui/.
// A library is loaded at its first use, asked for its class with MCC_Query(0), and
// stays loaded while objects of its class (or of classes made on top of it) exist or
// references are held; every failure path unloads it again.
#pragma once

#include <intuition/classes.h>

// Takes one reference on the library `fileName` (such as "player.mcc") and answers
// its class; NULL when the file is missing, has no MCC_Query, or refuses to open
// (nothing then stays loaded).
Class* OpenClassLibrary(CONST_STRPTR fileName);
// Gives back one reference taken by OpenClassLibrary.
void CloseClassLibrary(Class* cl);
// Whether a library of this file name is loaded now (for tests).
BOOL ClassLibraryLoaded(CONST_STRPTR fileName);

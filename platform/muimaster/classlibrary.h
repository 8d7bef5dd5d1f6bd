// Class libraries: MUI classes in shared objects named "x.mcc" under PROGDIR:mui/.
// A library is loaded and opened at its first use, asked for its class with
// MCC_Query(0), and stays open while objects of its class (or of classes made on top
// of it) exist or references are held; then it is closed (its class goes), and opened
// again at its next use. Its code, once it has opened, stays loaded until the process
// ends; a library that fails its first open is unloaded again.
#pragma once

#include <intuition/classes.h>

// The entry points every class library exports with C linkage. The loader calls the
// open entry when it opens the library and the close entry when it closes it; the
// library counts its opens and makes its class at the first one and deletes it at the
// last close.
using ClassLibOpenFunc = Library* (*)(); // the library's base; NULL refuses the open
using ClassLibCloseFunc = void (*)();
using MCCQueryFunc = IPTR (*)(LONG which); // 0: the class; other values: 0
constexpr CONST_STRPTR kClassLibOpenEntry = "ClassLibOpen";
constexpr CONST_STRPTR kClassLibCloseEntry = "ClassLibClose";
constexpr CONST_STRPTR kMCCQueryEntry = "MCC_Query";

// Takes one reference on the library `fileName` (such as "player.mcc") and answers
// its class; NULL when the file is missing, has no MCC_Query, or refuses to open.
Class* OpenClassLibrary(CONST_STRPTR fileName);
// Gives back one reference taken by OpenClassLibrary.
void CloseClassLibrary(Class* cl);
// Whether a library of this file name is open now (for tests).
BOOL ClassLibraryLoaded(CONST_STRPTR fileName);

// An object of the library's class, made with `tags`; the library stays open for as
// long as the object exists. NULL when the library or the object cannot be made.
Object* NewClassLibraryObject(CONST_STRPTR fileName, TagItem* tags);

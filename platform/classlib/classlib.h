// The packaging shared by every class library: library version 1.0, the class made
// at the first open (on top of "Area.mui" unless the library names another superclass)
// and deleted at the last close, and the class query. A class library's source only defines
// kClassLibraryInfo; the build compiles classlib_entry.cpp into every .mcc for the exported entry
// points and the version string.
#pragma once

#include <intuition/classes.h>

struct ClassLibraryInfo {
    ULONG instanceSize; // the class's instance record
    ClassDispatcher dispatcher;
    CONST_STRPTR superclass = nullptr; // NULL: kClassLibrarySuperclass
    // Called at the last close, before the class goes: deletes the classes the library
    // made besides its own (NULL: none), while its code is still loaded.
    void (*closing)() = nullptr;
};

// Defined by each class library.
extern const ClassLibraryInfo kClassLibraryInfo;

constexpr UWORD kClassLibraryVersion = 1;
constexpr UWORD kClassLibraryRevision = 0;
constexpr CONST_STRPTR kClassLibrarySuperclass = "Area.mui";
constexpr CONST_STRPTR kClassLibraryMuimaster = "muimaster.library";
constexpr ULONG kClassLibraryMuimasterVersion = 21;

// What the entry points do. The loader serialises opens and closes, so the library's
// state needs no lock of its own.
Library* ClassLibraryOpen(CONST_STRPTR fileName, const ClassLibraryInfo& info);
void ClassLibraryClose(const ClassLibraryInfo& info);
IPTR ClassLibraryQuery(LONG which);

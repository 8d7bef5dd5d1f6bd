// What differs between the eight classes that share the object skeleton: the area's
// fill, the pools, the libraries each object opens, and the process object.
#pragma once

#include <exec/exec.h>

struct LibraryOpen {
    CONST_STRPTR name;
    ULONG version; // the lowest one that does
};

struct ClassRow {
    BOOL fill = TRUE;    // MUIA_FillArea given to the superclass
    ULONG poolCount = 1; // 2 for the piano
    ULONG puddleSize = 0;
    ULONG threshSize = 0;
    const LibraryOpen* libraries = nullptr;
    ULONG libraryCount = 0;
    // The class-wide bases, one per library: every object opens each library again,
    // so the bases stay valid while any object of the class lives.
    Library** bases = nullptr;
    CONST_STRPTR processName = nullptr; // NULL: the class has no process object
    ULONG stackSize = 0;
    // The program's own classes give their pool back before they close their
    // libraries; the class libraries do it the other way round.
    bool poolBeforeLibraries = false;
};

extern const ClassRow kPlayerRow;
extern const ClassRow kSoundRow;
extern const ClassRow kDrumRow;
extern const ClassRow kPiRow;
extern const ClassRow kMidiRow;
extern const ClassRow kFxforgeRow;
extern const ClassRow kFilterprocessRow;
extern const ClassRow kExportprocessRow;

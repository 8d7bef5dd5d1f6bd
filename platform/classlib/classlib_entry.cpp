// The entry points and the version string of one class library; compiled into each
// .mcc with its own file name.
#include "classlib.h"

#include <muimaster/classlibrary.h>
#include <type_traits>

#ifndef HARMOREL_CLASSLIB_FILE
#error "the build names the class library's file in HARMOREL_CLASSLIB_FILE"
#endif

namespace {
// Kept even though nothing reads it: it is found in the file by its text.
[[gnu::used, gnu::retain]] constexpr char kVersionString[] =
    "$VER: " HARMOREL_CLASSLIB_FILE " 01.00 (04.07.20)";
} // namespace

// The .mcc is built with hidden symbols; only these three are the library's face.
extern "C" __attribute__((visibility("default"))) Library* ClassLibOpen()
{
    return ClassLibraryOpen(HARMOREL_CLASSLIB_FILE, kClassLibraryInfo);
}

extern "C" __attribute__((visibility("default"))) void ClassLibClose()
{
    ClassLibraryClose(kClassLibraryInfo);
}

extern "C" __attribute__((visibility("default"))) IPTR MCC_Query(LONG which)
{
    return ClassLibraryQuery(which);
}

// The loader looks these up by name; their types must be the ones it calls.
static_assert(std::is_same_v<decltype(&ClassLibOpen), ClassLibOpenFunc>);
static_assert(std::is_same_v<decltype(&ClassLibClose), ClassLibCloseFunc>);
static_assert(std::is_same_v<decltype(&MCC_Query), MCCQueryFunc>);

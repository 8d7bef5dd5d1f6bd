// main's body: the libraries, the command line, the studio.
#include "harmorel.h"

#include <dos/dos.h>
#include <exec/exec.h>
#include <muimaster/mui.h>

namespace {

struct NeededLibrary {
    CONST_STRPTR name;
    ULONG version;
};

// Opened in this order and closed in reverse; a version of 0 accepts any utility.library.
constexpr NeededLibrary kNeededLibraries[] = {
    {"intuition.library", 39},
    {MUIMASTER_NAME, MUIMASTER_VMIN},
    {"utility.library", 0},
};
constexpr int kNeededCount = sizeof(kNeededLibraries) / sizeof(kNeededLibraries[0]);

// Parsed for the sake of the shell's conventions; nothing reads the values.
constexpr CONST_STRPTR kArgTemplate = "INPUT/A,ANTIALIAS/N";
constexpr int kArgCount = 2;

void CloseLibraries(Library* const* opened, int count)
{
    // Last to first, so the libraries close in the reverse order of their opening.
    for (int i = count - 1; i >= 0; --i) {
        CloseLibrary(opened[i]);
    }
}

} // namespace

int HarmorelMain()
{
    Library* opened[kNeededCount] = {};
    for (int i = 0; i < kNeededCount; ++i) {
        opened[i] = OpenLibrary(kNeededLibraries[i].name, kNeededLibraries[i].version);
        if (opened[i] == nullptr) {
            // Only the i libraries opened so far are closed: if utility.library at index 2 fails,
            // 1 and 0 close, and the result is still 0.
            CloseLibraries(opened, i);
            return 0;
        }
    }
    IPTR args[kArgCount] = {};
    RDArgs* parsed = ReadArgs(kArgTemplate, args, nullptr);
    BuildGuiAndRun();
    // ReadArgs gives NULL when the command line does not fit the template; the studio runs anyway,
    // and only a successful parse is freed.
    if (parsed != nullptr) {
        FreeArgs(parsed);
    }
    CloseLibraries(opened, kNeededCount);
    return 0;
}

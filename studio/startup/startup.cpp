// The platform's start-up code of the program.
#include "startup.h"

#include <climits>
#include <cstdio>
#include <dos/dos.h>
#include <exec/exec.h>
#include <muimaster/display.h>
#include <string>
#include <unistd.h>

namespace {

// The drawer the program file lies in, whatever the current directory is.
std::string ProgramDrawer()
{
    char exe[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (length <= 0) {
        return std::string();
    }
    const std::string path(exe, static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

bool StartUpProgram(int argc, const char* const* argv)
{
    // Without a display the toolkit would abort with pages of its own; one line serves.
    char why[160];
    if (!MUI_DisplayAvailable(why, sizeof(why))) {
        std::fprintf(stderr, "Harmorel needs a display: %s, so no window can be shown.\n", why);
        return false;
    }
    SetProgramArguments(argc, argv);
    const std::string drawer = ProgramDrawer();
    if (!drawer.empty()) {
        SetProgramDrawer(drawer.c_str());
    }
    ExecBreakSignalsToTask(FindTask(nullptr));
    return true;
}

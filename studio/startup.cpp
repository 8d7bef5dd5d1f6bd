// The platform's start-up code of the program.
#include "startup.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dos/dos.h>
#include <exec/exec.h>
#include <string>
#include <unistd.h>

namespace {

bool EnvironmentSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// The windows need an X11 or Wayland display, or a platform chosen for the toolkit
// (such as offscreen for the tests); without one the toolkit would abort.
bool DisplayAvailable()
{
    return EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY") ||
           EnvironmentSet("QT_QPA_PLATFORM");
}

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
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "Harmorel needs a display: neither DISPLAY nor WAYLAND_DISPLAY is "
                             "set, so no window can be shown.\n");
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

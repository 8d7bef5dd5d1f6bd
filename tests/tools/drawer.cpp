/*
 * Reads the drawer from the environment on each call, and the desktop folder from a build
 * definition.
 */
#include "drawer.h"

#include <cstdlib>

namespace harmorel::test {

std::filesystem::path Drawer()
{
    const char* folder = std::getenv("HARMOREL_DRAWER");
    return folder ? std::filesystem::path(folder) : std::filesystem::path();
}

std::filesystem::path DesktopFolder()
{
    return HARMOREL_DESKTOP_DIR;
}

} // namespace harmorel::test

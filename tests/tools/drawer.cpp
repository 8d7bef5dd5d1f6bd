#include "drawer.h"

#include <cstdlib>

namespace harmorel::test {

std::filesystem::path drawer()
{
    const char* folder = std::getenv("HARMOREL_DRAWER");
    return folder ? std::filesystem::path(folder) : std::filesystem::path();
}

std::filesystem::path desktopFolder()
{
    return HARMOREL_DESKTOP_DIR;
}

} // namespace harmorel::test

// Where the build put the program drawer and the desktop files.
#pragma once

#include <filesystem>

namespace harmorel::test {

// The drawer named by HARMOREL_DRAWER; empty when the variable is not set.
std::filesystem::path drawer();
std::filesystem::path desktopFolder();

} // namespace harmorel::test

// Where the build put the program drawer and the desktop files.
#pragma once

#include <filesystem>

namespace harmorel::test {

// The drawer named by HARMOREL_DRAWER; empty when the variable is not set.
std::filesystem::path Drawer();
std::filesystem::path DesktopFolder();

} // namespace harmorel::test

/*
 * The constructor has mkdtemp make a uniquely named folder and keeps the path only on success, so
 * the destructor removes the folder, with everything in it, only when one was made.
 */
#include "temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace testsupport {

TempFolder::TempFolder()
{
    std::string name = (std::filesystem::temp_directory_path() / "harmorel-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, which is why the string's own writable buffer is
    // passed.
    if (mkdtemp(name.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a folder " << name << ": " << std::strerror(errno);
        return;
    }
    path_ = name;
}

TempFolder::~TempFolder()
{
    if (!path_.empty()) {
        // Removal errors are dropped so the destructor never throws.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

} // namespace testsupport

// A folder of the test's own, made empty and removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class TempFolder {
public:
    // A new folder below the system's temporary folder; the test fails when none can be made.
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    // A path in the folder (a path turns into a string where one is wanted).
    std::filesystem::path operator/(const std::string& name) const
    {
        return std::filesystem::path(path_) / name;
    }

private:
    std::string path_;
};

} // namespace testsupport

// A folder of the test's own, removed with everything in it at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class TempFolder {
public:
    TempFolder()
    {
        std::string name = (std::filesystem::temp_directory_path() / "dos-test-XXXXXX").string();
        // mkdtemp fills in the XXXXXX inside name's own buffer. If it fails, path_ stays empty.
        if (mkdtemp(name.data()) != nullptr) {
            path_ = name;
        }
    }
    ~TempFolder()
    {
        std::error_code ignored;
        // The error_code overload keeps remove_all from throwing out of the destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    // The name is joined with a plain "/" to the folder path.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        const char* old = std::getenv(name);
        hadOld_ = old != nullptr;
        // The value is copied before setenv runs, since setenv may invalidate the pointer getenv
        // returned.
        old_ = hadOld_ ? old : "";
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv()
    {
        if (hadOld_) {
            setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string old_;
    // Tells an unset variable apart from one set to an empty value, so the destructor can unset it
    // again.
    bool hadOld_ = false;
};

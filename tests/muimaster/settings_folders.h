// ENV: and ENVARC: in folders of a test's own for as long as the object lives, so that
// nothing is written to the user's folders; removed with everything in them after.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

// Points the XDG runtime and config variables at private folders under the temp directory for the
// object's lifetime.
class PrivateSettingsFolders {
public:
    PrivateSettingsFolders()
        : m_root(std::filesystem::temp_directory_path() /
                 ("muitest-settings-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(m_root / "run");
        std::filesystem::create_directories(m_root / "config");
        // Owner-only access, as the XDG base directory rules require of a runtime directory.
        std::filesystem::permissions(m_root / "run", std::filesystem::perms::owner_all);
        for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) {
            const char* old = std::getenv(name);
            // Each old value, or its absence, is saved so that the destructor can restore or unset
            // it.
            m_saved.emplace_back(name,
                                 old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        }
        setenv("XDG_RUNTIME_DIR", (m_root / "run").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
    }

    ~PrivateSettingsFolders()
    {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                setenv(name, value->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
        std::filesystem::remove_all(m_root);
    }

    // Copying is deleted so that only one destructor restores the variables and removes the
    // folders.
    PrivateSettingsFolders(const PrivateSettingsFolders&) = delete;
    PrivateSettingsFolders& operator=(const PrivateSettingsFolders&) = delete;

    std::string EnvFile(const char* name) const
    {
        // EnvFile gives the place under run for an ENV: variable; EnvArcFile gives the place under
        // config for ENVARC:.
        return (m_root / "run" / "harmorel" / "env" / name).string();
    }
    std::string EnvArcFile(const char* name) const
    {
        return (m_root / "config" / "harmorel" / name).string();
    }

private:
    std::filesystem::path m_root;
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

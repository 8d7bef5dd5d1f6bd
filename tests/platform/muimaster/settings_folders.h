// ENV: and ENVARC: in folders of a test's own for as long as the object lives, so that
// nothing is written to the user's folders; removed with everything in them after.
#pragma once

#include <filesystem>
#include <string>
#include <support/scoped_env.h>
#include <support/temp_folder.h>

class PrivateSettingsFolders {
public:
    PrivateSettingsFolders()
        : m_root(m_temp.Path()), m_created(Create(m_root)),
          m_run("XDG_RUNTIME_DIR", m_root / "run"), m_config("XDG_CONFIG_HOME", m_root / "config")
    {
    }

    PrivateSettingsFolders(const PrivateSettingsFolders&) = delete;
    PrivateSettingsFolders& operator=(const PrivateSettingsFolders&) = delete;

    std::string EnvFile(const char* name) const
    {
        return (m_root / "run" / "harmorel" / "env" / name).string();
    }
    std::string EnvArcFile(const char* name) const
    {
        return (m_root / "config" / "harmorel" / name).string();
    }

private:
    static bool Create(const std::filesystem::path& root)
    {
        std::filesystem::create_directories(root / "run");
        std::filesystem::create_directories(root / "config");
        std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
        return true;
    }

    // In the order they are made: the folders first, the variables that name them last.
    testsupport::TempFolder m_temp;
    std::filesystem::path m_root;
    bool m_created;
    testsupport::ScopedEnv m_run;
    testsupport::ScopedEnv m_config;
};

/*
 * Prepares and clears the test process's surroundings. PrepareSurroundings makes a mkdtemp folder
 * with runtime and config folders, points XDG_RUNTIME_DIR and XDG_CONFIG_HOME at them and enters
 * the drawer named by HARMOREL_DRAWER; CleanUpSurroundings removes that folder again. The two
 * Forget functions empty the folders AssignFolder gives for ENV and ENVARC but keep the folders
 * themselves.
 */
#include "studio_env.h"

#include <cstdlib>
#include <dos/dos.h>
#include <unistd.h>

namespace studiotest {

namespace {

namespace fs = std::filesystem;

fs::path g_scratch;

void EmptyFolder(const char* assign)
{
    const fs::path folder = AssignFolder(assign);
    std::error_code error;
    // A missing assign, or a plain file standing in its place, is left as it is; every error goes
    // to `error`, so nothing throws.
    if (folder.empty() || !fs::is_directory(folder, error)) {
        return;
    }
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        fs::remove_all(entry.path(), error);
    }
}

} // namespace

bool PrepareSurroundings()
{
    char pattern[] = "/tmp/harmorel-studio-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr || Drawer().empty()) {
        return false;
    }
    g_scratch = pattern;
    std::error_code error;
    fs::create_directory(g_scratch / "runtime", error);
    fs::permissions(g_scratch / "runtime", fs::perms::owner_all, error);
    fs::create_directory(g_scratch / "config", error);
    setenv("XDG_RUNTIME_DIR", (g_scratch / "runtime").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_scratch / "config").c_str(), 1);
    return !error && chdir(Drawer().c_str()) == 0;
}

void CleanUpSurroundings()
{
    std::error_code error;
    fs::remove_all(g_scratch, error);
}

fs::path Drawer()
{
    const char* drawer = std::getenv("HARMOREL_DRAWER");
    return drawer != nullptr ? fs::path(drawer) : fs::path();
}

fs::path OutputFolder()
{
    const char* given = std::getenv("HARMOREL_TEST_OUTPUT");
    const fs::path folder = given != nullptr ? fs::path(given) : fs::temp_directory_path();
    std::error_code error;
    fs::create_directories(folder, error);
    return folder;
}

void ForgetRunningSettings()
{
    EmptyFolder("ENV");
}

void ForgetAllSettings()
{
    EmptyFolder("ENV");
    EmptyFolder("ENVARC");
}

} // namespace studiotest

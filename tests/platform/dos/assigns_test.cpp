
/*
 * Tests how the assigns T:, ENV:, ENVARC: and PROGDIR: become Linux folders. Each test gets fresh
 * folders for the runtime, config and temporary locations, and the fixture's ScopedEnv members
 * point XDG_RUNTIME_DIR, XDG_CONFIG_HOME and TMPDIR at them. The tests cover the names that
 * resolve and the ones that pass through, folders made private on first use and made again when
 * removed, removal of the T: folders of dead runs, and fallbacks when the runtime folder is unset,
 * relative, shared or replaced by a link. They also cover removal of fresh folders at exit and the
 * bounds of ResolvePath.
 */
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dos/dos.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <string>
#include <support/scoped_env.h>
#include <support/temp_folder.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::ScopedEnv;
using testsupport::TempFolder;

// A failed resolution yields "<failed>" so a mismatch reads plainly instead of showing whatever
// the buffer held.
std::string Resolve(const char* amigaPath)
{
    char linuxPath[1024];
    return ResolvePath(amigaPath, linuxPath, sizeof(linuxPath)) ? linuxPath : "<failed>";
}

// Our own folder, mode 0700, not a link.
::testing::AssertionResult IsPrivateFolder(const std::string& path)
{
    // lstat rather than stat, so a link to a private folder fails as "not a folder" instead of
    // being judged by its target.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        return ::testing::AssertionFailure() << path << " is missing";
    }
    if (!S_ISDIR(st.st_mode)) {
        return ::testing::AssertionFailure() << path << " is not a folder";
    }
    // 07777 keeps the setuid, setgid and sticky bits, so 01700 fails as well as 0755. The owner
    // must be the effective user.
    if ((st.st_mode & 07777) != 0700 || st.st_uid != geteuid()) {
        return ::testing::AssertionFailure()
               << path << " has mode " << std::oct << (st.st_mode & 07777) << " owner " << std::dec
               << st.st_uid;
    }
    return ::testing::AssertionSuccess();
}

// T: in the runtime folder: one of this run's own.
std::string RunT()
{
    // Relative to the runtime folder. For process 4242 this gives "harmorel/t-4242".
    return "harmorel/t-" + std::to_string(getpid());
}

bool StartsWith(const std::string& text, const std::string& start)
{
    // A text shorter than `start` compares only its own length and so never matches.
    return text.compare(0, start.size(), start) == 0;
}

class Assigns : public ::testing::Test {
protected:
    TempFolder runtime;
    TempFolder config;
    TempFolder tmp;
    TempFolder drawer;
    // These members are declared after the TempFolders whose paths they read, so the folders exist
    // before the variables are set.
    ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.Path().c_str()};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", config.Path().c_str()};
    ScopedEnv tmpEnv{"TMPDIR", tmp.Path().c_str()};

    void SetUp() override { SetProgramDrawer(drawer.Path().c_str()); }
    // Cleared so that no later test resolves PROGDIR: to this drawer, which goes with the
    // TempFolder.
    void TearDown() override { SetProgramDrawer(nullptr); }
};

TEST_F(Assigns, ResolveToTheirFolders)
{
    // The cases show that assign names match in any case and only at the start of the path.
    // Unknown names such as RAM: and TT: pass through unchanged. A slash right after the colon is
    // absorbed, so "T:/x" gives t + "/x". An empty path stays empty.
    const std::string t = runtime / RunT();
    const std::string env = runtime / "harmorel/env";
    const std::string envarc = config / "harmorel";
    struct Case {
        const char* path;
        std::string linuxPath;
    } cases[] = {
        {"T:1.aiff", t + "/1.aiff"},
        {"t:2.aiff", t + "/2.aiff"},
        {"T:", t},
        {"T:/x", t + "/x"},
        {"ENV:Harmorel.prefs", env + "/Harmorel.prefs"},
        {"Env:", env},
        {"ENVARC:Harmorel.prefs", envarc + "/Harmorel.prefs"},
        {"envarc:", envarc},
        {"PROGDIR:mui/drum.mcc", drawer / "mui/drum.mcc"},
        {"progdir:", drawer.Path()},
        {"toolbar/media-record.png", "toolbar/media-record.png"},
        {"/usr/share/x.wav", "/usr/share/x.wav"},
        {"RAM:x", "RAM:x"},
        {"TT:x", "TT:x"},
        {"dir/T:x", "dir/T:x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Resolve(c.path), c.linuxPath) << c.path;
    }
    // The name is taken with or without its colon. An unknown name or null gives an empty string,
    // not a null pointer.
    EXPECT_STREQ(AssignFolder("T"), t.c_str());
    EXPECT_STREQ(AssignFolder("envarc:"), envarc.c_str());
    EXPECT_STREQ(AssignFolder("SYS"), "");
    EXPECT_STREQ(AssignFolder(nullptr), "");
}

// What the media framework may write in place: a file right in T:, nothing that may
// lead out of it.
TEST_F(Assigns, FilesRightInTheRunsTemporaryFolder)
{
    // True only for a bare file name right after T:. The folder itself, a leading slash,
    // subfolders and ".." are all refused.
    const struct {
        const char* path;
        BOOL inside;
    } cases[] = {
        {"T:1.aiff", TRUE}, {"t:2.aiff", TRUE}, {"T:", FALSE},    {"T:/x", FALSE},
        {"T:a/x", FALSE},   {"T:../x", FALSE},  {"ENV:x", FALSE}, {"/tmp/x", FALSE},
        {"dir/T:x", FALSE}, {"TT:x", FALSE},    {nullptr, FALSE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InRunTemporaryFolder(c.path), c.inside) << (c.path ? c.path : "NULL");
    }
}

TEST_F(Assigns, FoldersArePrivateAndMadeOnFirstUse)
{
    // Asking for a folder is what creates it, and the shared "harmorel" parent is made private
    // too. ENVARC: is only checked to be a folder, not for its mode.
    EXPECT_TRUE(IsPrivateFolder(AssignFolder("T")));
    EXPECT_TRUE(IsPrivateFolder(AssignFolder("ENV")));
    EXPECT_TRUE(IsPrivateFolder(runtime / "harmorel"));
    struct stat st {};
    EXPECT_EQ(stat(AssignFolder("ENVARC"), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    // A folder removed behind our back comes again.
    ASSERT_EQ(rmdir((runtime / RunT()).c_str()), 0);
    // The folder is checked on each request rather than remembered once it is made.
    EXPECT_TRUE(IsPrivateFolder(AssignFolder("T")));
}

// A run killed before it could remove its T: leaves the folder; the next run removes
// it as it makes its own, and only such folders: ours, no link, by their exact name,
// of a process that no longer runs.
TEST_F(Assigns, TheTemporaryFoldersOfKilledRunsGoWhenTheNextRunMakesItsOwn)
{
    // The child kills itself at once, so after waitpid reaps it its id belongs to a process that
    // has ended.
    const pid_t killed = fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(killed, &status, 0), killed);
    // Above the largest process id Linux gives: no process has it.
    const std::string none = std::to_string(999999999);
    TempFolder elsewhere;
    enum Kind { Folder, File, Link };
    const struct {
        std::string name;
        Kind kind;
        bool removed;
    } cases[] = {
        {"t-" + std::to_string(killed), Folder, true},
        {"t-" + none, Folder, true},
        {"t-1", Folder, false},
        {"t-" + std::to_string(getppid()), Folder, false},
        {"t-0" + none, Folder, false},
        {"t-" + none + "x", Folder, false},
        {"tt-" + none, Folder, false},
        {"env-" + none, Folder, false},
        {"t-" + std::to_string(999999998), Link, false},
        {"t-" + std::to_string(999999997), File, false},
    };
    const std::filesystem::path runs = runtime / "harmorel";
    ASSERT_EQ(mkdir(runs.c_str(), 0700), 0);
    for (const auto& c : cases) {
        const std::filesystem::path entry = runs / c.name;
        if (c.kind == Folder) {
            ASSERT_EQ(mkdir(entry.c_str(), 0700), 0) << c.name;
            // Each folder holds a file, so removal must handle folders that are not empty.
            std::ofstream(entry / "1.aiff") << "FORM";
        } else if (c.kind == Link) {
            std::ofstream(elsewhere / "kept") << "kept";
            // The link leads to a folder holding "kept", which must survive; checked at the end.
            std::filesystem::create_symlink(elsewhere.Path(), entry);
        } else {
            std::ofstream(entry) << "kept";
        }
    }
    // Making this run's T: is what sweeps the folders of dead runs.
    EXPECT_TRUE(IsPrivateFolder(AssignFolder("T")));
    for (const auto& c : cases) {
        // symlink_status judges the entry itself, so a kept link counts as present whatever its
        // target is.
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(runs / c.name)),
                  !c.removed)
            << c.name;
    }
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "kept"));
}

TEST_F(Assigns, LooseModesAreTightened)
{
    ASSERT_EQ(mkdir((runtime / "harmorel").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((runtime / RunT()).c_str(), 0777), 0);
    // chmod after mkdir, because the umask may strip bits from the mode given to mkdir.
    ASSERT_EQ(chmod((runtime / RunT()).c_str(), 0777), 0);
    // A folder that already exists under the run's name is kept and tightened to 0700 rather than
    // refused.
    EXPECT_EQ(Resolve("T:"), runtime / RunT());
    EXPECT_TRUE(IsPrivateFolder(runtime / RunT()));
}

TEST_F(Assigns, PlantedLinkIsNeverFollowed)
{
    TempFolder elsewhere;
    ASSERT_EQ(mkdir((runtime / "harmorel").c_str(), 0700), 0);
    // A link is planted where this run's T: would go, leading to a folder of mode 0755.
    ASSERT_EQ(symlink(elsewhere.Path().c_str(), (runtime / RunT()).c_str()), 0);
    ASSERT_EQ(chmod(elsewhere.Path().c_str(), 0755), 0);

    const std::string t = AssignFolder("T");
    // Instead of following the link, T: becomes a fresh folder under TMPDIR.
    EXPECT_TRUE(StartsWith(t, tmp.Path() + "/")) << t;
    EXPECT_TRUE(IsPrivateFolder(t));
    struct stat st {};
    ASSERT_EQ(lstat(elsewhere.Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u) << "the link's target was changed";
}

TEST_F(Assigns, WithoutAUsableRuntimeFolderAFreshPrivateOneServes)
{
    struct Case {
        const char* name;
        // An empty string stands for the fixture's own runtime folder, used with the mode given.
        const char* runtimeDir; // nullptr: unset
        mode_t mode;            // of the runtime folder
    } cases[] = {
        {"unset", nullptr, 0700},
        {"relative", "run/user", 0700},
        {"writable by others", "", 0777},
    };
    for (const Case& c : cases) {
        TempFolder scratchTmp;
        ScopedEnv tmpHere("TMPDIR", scratchTmp.Path().c_str());
        // The runtime folder's mode is set for this case; 0777 makes it writable by others.
        ASSERT_EQ(chmod(runtime.Path().c_str(), c.mode), 0);
        ScopedEnv runtimeHere("XDG_RUNTIME_DIR", c.runtimeDir == nullptr   ? nullptr
                                                 : c.runtimeDir[0] == '\0' ? runtime.Path().c_str()
                                                                           : c.runtimeDir);
        const std::string t = AssignFolder("T");
        const std::string env = AssignFolder("ENV");
        EXPECT_TRUE(StartsWith(t, scratchTmp.Path() + "/")) << c.name << ": " << t;
        EXPECT_TRUE(StartsWith(env, scratchTmp.Path() + "/")) << c.name << ": " << env;
        // T: and ENV: get separate fresh folders, both private.
        EXPECT_NE(t, env) << c.name;
        EXPECT_TRUE(IsPrivateFolder(t)) << c.name;
        EXPECT_TRUE(IsPrivateFolder(env)) << c.name;
        // A second request returns the same folder instead of making another.
        EXPECT_EQ(std::string(AssignFolder("T")), t) << c.name << ": made a second folder";
        // Restored to 0700 so the next case starts from a private runtime folder.
        ASSERT_EQ(chmod(runtime.Path().c_str(), 0700), 0);
    }
}

// Without a runtime folder and without TMPDIR, T: is in memory where a tmpfs is
// writable (the pitch filter writes and reads its files there for every key), else on
// the disk's /tmp; private all the same.
TEST_F(Assigns, WithoutEitherFolderTemporaryFilesGoToMemory)
{
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv noTmp("TMPDIR", nullptr);
    struct statfs fs {};
    // The expected place is worked out the same way: /dev/shm only if it is a tmpfs this user may
    // write and search.
    const bool memory = statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC &&
                        access("/dev/shm", W_OK | X_OK) == 0;
    const std::string t = AssignFolder("T");
    EXPECT_TRUE(StartsWith(t, memory ? "/dev/shm/harmorel-t-" : "/tmp/harmorel-t-")) << t;
    EXPECT_TRUE(IsPrivateFolder(t));
}

// Nobody can find a run's own T: or ENV: after the run, so they go when the program
// ends; a forked child that ends takes only the folders it made itself.
TEST_F(Assigns, FreshPrivateFoldersGoWithTheProgramThatMadeThem)
{
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    // With no runtime folder, T: is a fresh folder under the fixture's TMPDIR and belongs to the
    // parent.
    const std::string parentT = AssignFolder("T");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child inherits the parent's T: and writes into it, and it makes its own ENV: by
        // asking for it.
        BPTR file = Open("T:1.aiff", MODE_NEWFILE);
        const bool ok = file != ZERO && Write(file, "FORM", 4) == 4 && Close(file) == DOSTRUE &&
                        IsPrivateFolder(AssignFolder("ENV"));
        // std::exit, not _exit, so the child's exit-time handlers run. Only the exit code carries
        // the result, since a child's expectations are not reported.
        std::exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::exists(parentT + "/1.aiff"));
    // After the child ends, only the parent's T: should remain in TMPDIR: the child's ENV: is
    // gone, and the parent's T: still holds the child's file.
    const auto left = std::distance(std::filesystem::directory_iterator(tmp.Path()),
                                    std::filesystem::directory_iterator());
    EXPECT_EQ(left, 1) << "the child's ENV: stayed, or the parent's T: went";
}

TEST_F(Assigns, ConfigFolderDefaultsToTheHomeFolder)
{
    TempFolder home;
    ScopedEnv homeEnv("HOME", home.Path().c_str());
    ScopedEnv noConfig("XDG_CONFIG_HOME", nullptr);
    // Without XDG_CONFIG_HOME, ENVARC: falls under $HOME/.config/harmorel, and resolving it
    // creates that folder.
    EXPECT_EQ(Resolve("ENVARC:x"), home / ".config/harmorel/x");
    struct stat st {};
    EXPECT_EQ(stat((home / ".config/harmorel").c_str(), &st), 0);
}

TEST_F(Assigns, ProgramDrawerFromTheStartUpTheEnvironmentOrTheProgram)
{
    EXPECT_EQ(Resolve("PROGDIR:x"), drawer / "x");
    // The order is the value given by SetProgramDrawer, then HARMOREL_DRAWER, then the folder of
    // the running executable.
    SetProgramDrawer(nullptr);
    {
        ScopedEnv drawerEnv("HARMOREL_DRAWER", "/opt/harmorel");
        EXPECT_EQ(Resolve("PROGDIR:x"), "/opt/harmorel/x");
    }
    ScopedEnv noDrawer("HARMOREL_DRAWER", nullptr);
    char exe[4096] = {};
    // readlink does not terminate its result, so the buffer is zeroed and one byte is kept free.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    std::string folder = exe;
    // Strips the executable's name, leaving its folder.
    folder.erase(folder.rfind('/'));
    EXPECT_EQ(Resolve("PROGDIR:"), folder);
}

TEST_F(Assigns, ResolvePathIsBounded)
{
    const std::string full = runtime / (RunT() + "/1.aiff");
    char buffer[1024];
    std::memset(buffer, 'S', sizeof(buffer));
    // A size equal to the length leaves no room for the terminator. The call fails with
    // ERROR_LINE_TOO_LONG and writes nothing.
    EXPECT_EQ(ResolvePath("T:1.aiff", buffer, static_cast<ULONG>(full.size())), FALSE);
    EXPECT_EQ(IoErr(), ERROR_LINE_TOO_LONG);
    EXPECT_EQ(buffer[0], 'S');
    EXPECT_EQ(ResolvePath("T:1.aiff", buffer, static_cast<ULONG>(full.size() + 1)), TRUE);
    EXPECT_EQ(buffer, full);
    // With exactly one byte more it succeeds and writes nothing past the terminator.
    EXPECT_EQ(buffer[full.size() + 1], 'S');
    EXPECT_EQ(ResolvePath(nullptr, buffer, sizeof(buffer)), FALSE);
    EXPECT_EQ(ResolvePath("x", nullptr, sizeof(buffer)), FALSE);
}

} // namespace

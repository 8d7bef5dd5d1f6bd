// A file written whole or not at all, what killed writers leave, and mkdir -p.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <host/files.h>
#include <set>
#include <stdexcept>
#include <support/temp_folder.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What fsync is asked to sync while a test watches: the path of the descriptor, and
// what the watched file holds at that moment.
struct Synced {
    std::string path;
    std::string watched;
};
std::vector<Synced>* syncs = nullptr;
fs::path watched;

} // namespace

// Seen by the platform library in place of the C library's, which it goes on to.
extern "C" int fsync(int fd)
{
    if (syncs != nullptr) {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        std::error_code error;
        std::ifstream in(watched, std::ios::binary);
        syncs->push_back({fs::read_symlink(link, error).string(),
                          std::string(std::istreambuf_iterator<char>(in), {})});
    }
    using Fsync = int (*)(int);
    static const auto next = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    return next(fd);
}

namespace {

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void MakeFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The names in the folder.
std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

bool WriteText(int fd, const std::string& text)
{
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    return close(fd) == 0 && written;
}

ino_t FileOf(int fd)
{
    struct stat st {};
    EXPECT_EQ(fstat(fd, &st), 0);
    return st.st_ino;
}

class WholeFile : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
    const fs::path path = folder / "Harmorel.settings";
};

// Two studios saving at once each write a file of their own; the last to finish is
// what stays, whole.
TEST_F(WholeFile, WritersAtOnceDoNotShareATemporaryFile)
{
    MakeFile(path, "old");
    ino_t outer = 0;
    ino_t inner = 0;
    const bool outerDone = host::WriteWholeFile(path, [&](int fd) {
        outer = FileOf(fd);
        EXPECT_TRUE(host::WriteWholeFile(path, [&](int innerFd) {
            inner = FileOf(innerFd);
            return WriteText(innerFd, "inner");
        }));
        EXPECT_EQ(Contents(path), "inner");
        return WriteText(fd, "outer");
    });
    EXPECT_TRUE(outerDone);
    EXPECT_NE(outer, inner);
    EXPECT_EQ(Contents(path), "outer");
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"Harmorel.settings"});
}

// A write or a rename that fails leaves the old file whole, no temporary file behind,
// and errno saying why.
TEST_F(WholeFile, AFailureLeavesTheOldFileWholeAndNothingBehind)
{
    const struct {
        const char* name;
        bool folderInThePlace; // else the old file is there
        host::Replacing replacing;
        bool writes; // else the writer fails, halfway through, with ENOSPC
        int error;
    } cases[] = {
        {"the writer fails", false, host::Replacing::Anything, false, ENOSPC},
        {"a folder in the place", true, host::Replacing::Anything, true, EISDIR},
        {"a folder in the place of a plain file only", true, host::Replacing::PlainFileOnly, true,
         EEXIST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(path);
        if (c.folderInThePlace) {
            fs::create_directory(path);
            MakeFile(path / "kept", "old");
        } else {
            MakeFile(path, "old");
        }
        const bool done = host::WriteWholeFile(
            path,
            [&c](int fd) {
                const bool half = WriteText(fd, "ne");
                errno = ENOSPC;
                return half && c.writes;
            },
            c.replacing);
        const int error = errno;
        EXPECT_FALSE(done);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(Contents(c.folderInThePlace ? path / "kept" : path), "old");
        EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"Harmorel.settings"});
    }
}

// Whatever stops the writer, no half file stays.
TEST_F(WholeFile, AWriterThatThrowsLeavesNothingBehind)
{
    MakeFile(path, "old");
    EXPECT_THROW(host::WriteWholeFile(path,
                                      [](int fd) -> bool {
                                          close(fd);
                                          throw std::runtime_error("stopped");
                                      }),
                 std::runtime_error);
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"Harmorel.settings"});
}

// Through a stream: the file is replaced and has the mode any new file gets, as it
// had when written straight to its place.
TEST_F(WholeFile, AStreamReplacesTheFileWithANewFilesMode)
{
    MakeFile(path, "old");
    const mode_t mask = umask(022);
    const bool done = host::WriteWholeStream(
        path, [](FILE* file) { return std::fputs("HARMOREL-MUI-SETTINGS 1\n", file) >= 0; });
    umask(mask);
    EXPECT_TRUE(done);
    EXPECT_EQ(Contents(path), "HARMOREL-MUI-SETTINGS 1\n");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"Harmorel.settings"});
}

// A power cut leaves the old file or the new one: the new file is on the disk before
// it takes the place, and the folder's entry that names it after.
TEST_F(WholeFile, TheNewFileIsSyncedBeforeTheRenameAndItsFolderAfter)
{
    MakeFile(path, "old");
    std::vector<Synced> seen;
    watched = path;
    syncs = &seen;
    const bool done = host::WriteWholeFile(path, [](int fd) { return WriteText(fd, "new"); });
    syncs = nullptr;
    ASSERT_TRUE(done);
    const fs::path real = fs::canonical(folder.Path());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(fs::path(seen[0].path).parent_path(), real);
    EXPECT_EQ(fs::path(seen[0].path).filename().string().rfind("Harmorel.settings.part", 0), 0u)
        << seen[0].path;
    EXPECT_EQ(seen[0].watched, "old") << "the new file is synced before the rename";
    EXPECT_EQ(seen[1].path, real.string());
    EXPECT_EQ(seen[1].watched, "new") << "the folder is synced after the rename";
}

// A writer killed on the way leaves its new file; the next writer of the same file
// removes it, and only what is surely such a leftover: our own plain file, by its
// exact name, of a process that no longer runs. A link stays, wherever it leads.
TEST_F(WholeFile, TheNextWriterRemovesWhatKilledWritersLeft)
{
    const pid_t killed = fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        host::WriteWholeFile(path, [](int fd) {
            WriteText(fd, "half");
            raise(SIGKILL);
            return false;
        });
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::string leftover;
    for (const std::string& name : Names(folder.Path())) {
        if (name.rfind("Harmorel.settings.part" + std::to_string(killed) + "-", 0) == 0) {
            leftover = name;
        }
    }
    ASSERT_FALSE(leftover.empty()) << "the killed writer's file";

    // Above the largest process id Linux gives: no process has it.
    const std::string none = std::to_string(999999999);
    const std::string running = std::to_string(getpid());
    enum Kind { File, Folder, DanglingLink, LiveLink };
    const struct {
        std::string name;
        Kind kind;
        bool removed;
    } cases[] = {
        {leftover, File, true},
        {"Harmorel.settings.part" + none + "-0", File, true},
        {"Harmorel.settings.part" + none + "-12", File, true},
        {"Harmorel.settings.part" + running + "-90", File, false},
        {"Harmorel.settings.part1-0", File, false},
        {"Harmorel.settings.part" + none + "-1", DanglingLink, false},
        {"Harmorel.settings.part" + none + "-2", LiveLink, false},
        {"Harmorel.settings.part" + none + "-3", Folder, false},
        {"Harmorel.settings.part" + none, File, false},
        {"Harmorel.settings.part" + none + "-", File, false},
        {"Harmorel.settings.part" + none + "-04", File, false},
        {"Harmorel.settings.part0" + none + "-4", File, false},
        {"Harmorel.settings.part" + none + "-4.bak", File, false},
        {"Harmorel.settings.part-" + none + "-4", File, false},
        {"Other.settings.part" + none + "-0", File, false},
        {"xHarmorel.settings.part" + none + "-0", File, false},
    };
    const fs::path target = folder / "target";
    MakeFile(target, "kept");
    for (const auto& c : cases) {
        const fs::path entry = folder / c.name;
        switch (c.kind) {
        case File:
            if (c.name != leftover) {
                MakeFile(entry, "left");
            }
            break;
        case Folder:
            fs::create_directory(entry);
            break;
        case DanglingLink:
            fs::create_symlink(folder / "nowhere", entry);
            break;
        case LiveLink:
            fs::create_symlink(target, entry);
            break;
        }
    }
    ASSERT_TRUE(host::WriteWholeFile(path, [](int fd) { return WriteText(fd, "new"); }));
    EXPECT_EQ(Contents(path), "new");
    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(fs::symlink_status(folder / c.name)), !c.removed) << c.name;
    }
    EXPECT_EQ(Contents(target), "kept");
    EXPECT_FALSE(fs::exists(folder / "nowhere"));
}

TEST(MakeFolderPath, MakesEveryMissingFolderAndRefusesAFileInTheWay)
{
    testsupport::TempFolder folder;
    const fs::path deep = folder / "state/harmorel/deep";
    EXPECT_TRUE(host::MakeFolderPath(deep));
    EXPECT_TRUE(fs::is_directory(deep));
    struct stat st {};
    ASSERT_EQ(stat((folder / "state").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_TRUE(host::MakeFolderPath(deep)); // already there

    MakeFile(folder / "file", "x");
    errno = 0;
    EXPECT_FALSE(host::MakeFolderPath(folder / "file"));
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_FALSE(host::MakeFolderPath(folder / "file/below"));
    EXPECT_EQ(errno, ENOTDIR);
}

} // namespace

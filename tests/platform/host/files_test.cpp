// A file written whole or not at all, and mkdir -p.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <host/files.h>
#include <set>
#include <stdexcept>
#include <support/temp_folder.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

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

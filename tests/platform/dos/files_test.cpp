/*
 * Tests the dos file layer over real files in a fresh TempFolder: Open modes and their errors,
 * buffered Read, Write, FRead and FWrite, and Seek. It also covers ExamineFH, Close reporting lost
 * writes, DeleteFile, Rename, locks with NameFromLock, AddPart, Examine, DupLock and CurrentDir,
 * and Fault's text. Failing calls are checked for the code IoErr then gives. A read-only test runs
 * as another user when the process is root, through a guard that switches the effective ids back
 * when it goes.
 */
#include <cerrno>
#include <cstring>
#include <dos/dos.h>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sstream>
#include <string>
#include <support/file_size_limit.h>
#include <support/temp_folder.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::TempFolder;

// A missing file reads as empty.
std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void MakeFile(const std::string& path, const std::string& contents)
{
    std::ofstream(path, std::ios::binary) << contents;
}

class Files : public ::testing::Test {
protected:
    TempFolder folder;
};

TEST_F(Files, WriteAndReadBack)
{
    const std::string path = folder / "take.raw";
    // Three whole blocks of 4608 bytes plus a 17-byte tail. Since i * 7 wraps at 256, the bytes
    // vary.
    std::vector<unsigned char> data(3 * 4608 + 17);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<unsigned char>(i * 7);
    }
    BPTR file = Open(path.c_str(), MODE_NEWFILE);
    ASSERT_NE(file, ZERO);
    EXPECT_EQ(FWrite(file, data.data(), 4608, 3), 3);
    EXPECT_EQ(Write(file, data.data() + 3 * 4608, 17), 17);
    EXPECT_EQ(Close(file), DOSTRUE);

    file = Open(path.c_str(), MODE_OLDFILE);
    ASSERT_NE(file, ZERO);
    std::vector<unsigned char> back(data.size());
    // Four blocks are asked for, and 13841 bytes hold three. The 17-byte tail is still read, as
    // the comparison shows, but only whole blocks are counted.
    EXPECT_EQ(FRead(file, back.data(), 4608, 4), 3) << "only whole blocks count";
    EXPECT_EQ(back, data);
    EXPECT_EQ(Read(file, back.data(), 10), 0) << "at the end";
    EXPECT_EQ(Close(file), DOSTRUE);
}

TEST_F(Files, OpenModes)
{
    const std::string path = folder / "song.wav";
    MakeFile(path, "old contents");

    // MODE_READWRITE keeps the contents and writes from the start.
    BPTR file = Open(path.c_str(), MODE_READWRITE);
    ASSERT_NE(file, ZERO);
    EXPECT_EQ(Write(file, "OLD", 3), 3);
    EXPECT_EQ(Close(file), DOSTRUE);
    EXPECT_EQ(Contents(path), "OLD contents") << "MODE_READWRITE keeps the file";

    // With umask 027, a new file made with 0644 ends as 0640. The old mask is restored after the
    // two opens.
    const mode_t oldMask = umask(027);
    file = Open(path.c_str(), MODE_NEWFILE);
    ASSERT_NE(file, ZERO);
    EXPECT_EQ(Close(file), DOSTRUE);
    EXPECT_EQ(Contents(path), "") << "MODE_NEWFILE empties the file";
    file = Open((folder / "new.wav").c_str(), MODE_NEWFILE);
    EXPECT_EQ(Close(file), DOSTRUE);
    umask(oldMask);
    struct stat st {};
    ASSERT_EQ(stat((folder / "new.wav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "0644 less the umask";

    struct Case {
        const char* name;
        std::string path;
        LONG mode;
        LONG error;
    } failures[] = {
        {"missing old file", folder / "missing.wav", MODE_OLDFILE, ERROR_OBJECT_NOT_FOUND},
        {"missing drawer", folder / "no/new.wav", MODE_NEWFILE, ERROR_OBJECT_NOT_FOUND},
        {"drawer", folder.Path(), MODE_OLDFILE, ERROR_OBJECT_WRONG_TYPE},
        {"drawer as new file", folder.Path(), MODE_NEWFILE, ERROR_OBJECT_WRONG_TYPE},
        {"unknown mode", path, 42, ERROR_BAD_NUMBER},
    };
    for (const Case& c : failures) {
        EXPECT_EQ(Open(c.path.c_str(), c.mode), ZERO) << c.name;
        EXPECT_EQ(IoErr(), c.error) << c.name;
    }
    EXPECT_EQ(Open(nullptr, MODE_OLDFILE), ZERO);
}

// Root may write any file, so as root (CI runs so) a test of a read-only file runs as
// "nobody" for as long as this lives: only the effective user and group change, so the
// saved user stays root and takes them back at the end.
class AsAnotherUserWhenRoot {
public:
    // `folder` is opened to others for searching, so that the other user reaches its files.
    explicit AsAnotherUserWhenRoot(const std::string& folder)
    {
        // Not root: nothing changes and Failure stays empty.
        if (geteuid() != 0) {
            return;
        }
        const passwd* nobody = getpwnam("nobody");
        // Falls back to 65534 when there is no "nobody" entry.
        const uid_t user = nobody != nullptr ? nobody->pw_uid : kNobody;
        const gid_t group = nobody != nullptr ? nobody->pw_gid : kNobody;
        // The group goes first, because once the effective user is not root it may no longer
        // change the group.
        if (chmod(folder.c_str(), 0711) != 0 || setegid(group) != 0) {
            failure_ = std::strerror(errno);
            return;
        }
        if (seteuid(user) != 0) {
            failure_ = std::strerror(errno);
            // If the user cannot change, the group is put back so the process is left as it was.
            setegid(0);
            return;
        }
        changed_ = true;
    }
    ~AsAnotherUserWhenRoot()
    {
        if (changed_) {
            // The user comes back first, since only root may then restore the group.
            EXPECT_EQ(seteuid(0), 0);
            EXPECT_EQ(setegid(0), 0);
        }
    }
    AsAnotherUserWhenRoot(const AsAnotherUserWhenRoot&) = delete;
    AsAnotherUserWhenRoot& operator=(const AsAnotherUserWhenRoot&) = delete;

    // Empty, or why root could not become another user (no CAP_SETUID, or a user
    // namespace that maps no other user).
    const std::string& Failure() const { return failure_; }

private:
    static constexpr uid_t kNobody = 65534;
    bool changed_ = false;
    std::string failure_;
};

TEST_F(Files, ReadOnlyFileOpensForReading)
{
    const std::string path = folder / "locked.wav";
    MakeFile(path, "RIFF");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const AsAnotherUserWhenRoot otherUser(folder.Path());
    if (!otherUser.Failure().empty()) {
        GTEST_SKIP() << "running as root, which may write any file, and cannot run as another "
                        "user here: "
                     << otherUser.Failure();
    }
    // The test proves nothing if the file is still writable for the effective ids.
    ASSERT_NE(faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS), 0)
        << "the file is writable for this user";
    BPTR file = Open(path.c_str(), MODE_OLDFILE);
    ASSERT_NE(file, ZERO);
    char text[5] = {};
    EXPECT_EQ(Read(file, text, 4), 4);
    EXPECT_STREQ(text, "RIFF");
    // The file opened for reading only. Writing then fails with ERROR_WRITE_PROTECTED, and opening
    // it as a new file fails with ERROR_READ_PROTECTED.
    EXPECT_EQ(FWrite(file, "x", 1, 1), 0);
    EXPECT_EQ(IoErr(), ERROR_WRITE_PROTECTED);
    EXPECT_EQ(Close(file), DOSTRUE);
    EXPECT_EQ(Open(path.c_str(), MODE_NEWFILE), ZERO);
    EXPECT_EQ(IoErr(), ERROR_READ_PROTECTED);
}

TEST_F(Files, FifoIsRefusedWithoutBlocking)
{
    const std::string path = folder / "fifo";
    // Opening a fifo with no writer could block. Open must refuse it with ERROR_OBJECT_WRONG_TYPE
    // and return.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(Open(path.c_str(), MODE_OLDFILE), ZERO);
    EXPECT_EQ(IoErr(), ERROR_OBJECT_WRONG_TYPE);
}

TEST_F(Files, ReadsWritesAndSeeksMix)
{
    const std::string path = folder / "mix.txt";
    BPTR file = Open(path.c_str(), MODE_NEWFILE);
    ASSERT_NE(file, ZERO);
    EXPECT_EQ(Write(file, "hello world", 11), 11);
    // Seek answers the position before the move: 11 after writing 11 bytes.
    EXPECT_EQ(Seek(file, 0, OFFSET_BEGINNING), 11);
    char text[8] = {};
    EXPECT_EQ(Read(file, text, 5), 5);
    EXPECT_STREQ(text, "hello");
    // Written at position 5 after the read, over " wo", giving "helloXYZrld".
    EXPECT_EQ(Write(file, "XYZ", 3), 3);
    // From position 8, after "XYZ", to 9. Only the 2 bytes "ld" are then left to read.
    EXPECT_EQ(Seek(file, -2, OFFSET_END), 8);
    std::memset(text, 0, sizeof(text));
    EXPECT_EQ(Read(file, text, 5), 2);
    EXPECT_STREQ(text, "ld");
    // From 11 back to 0. The answer is the old position, 11.
    EXPECT_EQ(Seek(file, -11, OFFSET_CURRENT), 11);
    EXPECT_EQ(Seek(file, 0, OFFSET_CURRENT), 0);

    struct Case {
        const char* name;
        LONG position;
        LONG mode;
    } badSeeks[] = {
        {"past the end", 12, OFFSET_BEGINNING},
        {"past the end from the end", 1, OFFSET_END},
        {"before the start", -1, OFFSET_BEGINNING},
        {"unknown mode", 0, 7},
    };
    for (const Case& c : badSeeks) {
        EXPECT_EQ(Seek(file, c.position, c.mode), -1) << c.name;
        EXPECT_EQ(IoErr(), ERROR_SEEK_ERROR) << c.name;
    }
    EXPECT_EQ(Seek(file, 0, OFFSET_CURRENT), 0) << "a failed seek moves nothing";
    EXPECT_EQ(Close(file), DOSTRUE);
    EXPECT_EQ(Contents(path), "helloXYZrld");
}

TEST_F(Files, ExamineSeesWhatIsStillBuffered)
{
    BPTR file = Open((folder / "part.aiff").c_str(), MODE_NEWFILE);
    ASSERT_NE(file, ZERO);
    EXPECT_EQ(FWrite(file, "0123456789", 1, 10), 10);
    FileInfoBlock fib;
    // The size counts bytes still in the buffer. A negative fib_DirEntryType means a file; a
    // drawer's is positive.
    EXPECT_EQ(ExamineFH(file, &fib), DOSTRUE);
    EXPECT_EQ(fib.fib_Size, 10);
    EXPECT_LT(fib.fib_DirEntryType, 0);
    EXPECT_STREQ(fib.fib_FileName, "part.aiff");
    EXPECT_EQ(FWrite(file, "ab", 1, 2), 2) << "writing goes on after the examination";
    EXPECT_EQ(Close(file), DOSTRUE);
    EXPECT_EQ(Contents(folder / "part.aiff"), "0123456789ab");
}

// A write that fails in the buffer's flush still fails the Close, however the later
// flushes go.
TEST_F(Files, LostWritesFailTheClose)
{
    // The limit set by `full` makes writes past 1000 bytes fail.
    const FileSizeLimit full(1000);
    ASSERT_TRUE(full.Set());

    struct Case {
        const char* name;
        std::size_t size;
    } cases[] = {
        {"failing at the last flush", 3000},
        {"failing on the way", 64 * 1024},
    };
    for (const Case& c : cases) {
        BPTR file = Open((folder / "full.raw").c_str(), MODE_NEWFILE);
        ASSERT_NE(file, ZERO) << c.name;
        const std::vector<char> data(c.size, 'x');
        // The answer is ignored, since buffered bytes may be counted before any of them reach the
        // file.
        FWrite(file, data.data(), 1, static_cast<ULONG>(data.size()));
        // Close must fail with ERROR_DISK_FULL whether the loss happened in its own flush or in an
        // earlier one.
        EXPECT_EQ(Close(file), DOSFALSE) << c.name;
        EXPECT_EQ(IoErr(), ERROR_DISK_FULL) << c.name;
    }
}

TEST_F(Files, StaleAndMadeUpHandlesAreRefused)
{
    BPTR file = Open((folder / "x").c_str(), MODE_NEWFILE);
    ASSERT_NE(file, ZERO);
    EXPECT_EQ(Close(file), DOSTRUE);
    char buffer[4] = "abc";
    FileInfoBlock fib;
    // A closed handle and a made-up value are refused alike by every call, with ERROR_INVALID_LOCK
    // from Close.
    for (BPTR handle : {file, BPTR{12345}}) {
        EXPECT_EQ(Close(handle), DOSFALSE);
        EXPECT_EQ(IoErr(), ERROR_INVALID_LOCK);
        EXPECT_EQ(FRead(handle, buffer, 1, 3), 0);
        EXPECT_EQ(FWrite(handle, buffer, 1, 3), 0);
        EXPECT_EQ(Read(handle, buffer, 3), -1);
        EXPECT_EQ(Write(handle, buffer, 3), -1);
        EXPECT_EQ(Seek(handle, 0, OFFSET_BEGINNING), -1);
        EXPECT_EQ(Flush(handle), DOSFALSE);
        EXPECT_EQ(ExamineFH(handle, &fib), DOSFALSE);
    }
    // The refused reads wrote nothing into the buffer.
    EXPECT_STREQ(buffer, "abc");
    // Closing ZERO is not an error.
    EXPECT_EQ(Close(ZERO), DOSTRUE);
}

TEST_F(Files, DeleteFile)
{
    const std::string path = folder / "gone.wav";
    MakeFile(path, "x");
    ASSERT_EQ(mkdir((folder / "full").c_str(), 0700), 0);
    MakeFile(folder / "full/x", "x");
    EXPECT_EQ(DeleteFile(path.c_str()), DOSTRUE);
    struct stat st {};
    EXPECT_NE(stat(path.c_str(), &st), 0);
    EXPECT_EQ(DeleteFile(path.c_str()), DOSFALSE);
    EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
    // A drawer that still holds a file is not deleted: ERROR_DIRECTORY_NOT_EMPTY.
    EXPECT_EQ(DeleteFile((folder / "full").c_str()), DOSFALSE);
    EXPECT_EQ(IoErr(), ERROR_DIRECTORY_NOT_EMPTY);
}

// A finished file takes the place of an older one in one step; a drawer or a device
// under the new name is never replaced.
TEST_F(Files, RenameReplacesOnlyPlainFiles)
{
    const std::string part = folder / "mix.wav.part";
    const std::string path = folder / "mix.wav";
    MakeFile(part, "new");
    MakeFile(path, "old");
    // The finished file replaces the old one, and the ".part" name is gone.
    EXPECT_EQ(Rename(part.c_str(), path.c_str()), DOSTRUE);
    EXPECT_EQ(Contents(path), "new");
    struct stat st {};
    EXPECT_NE(stat(part.c_str(), &st), 0);

    ASSERT_EQ(mkdir((folder / "drawer").c_str(), 0700), 0);
    MakeFile(part, "newer");
    const struct {
        std::string target;
        const char* name;
    } refused[] = {{folder / "drawer", "a drawer"}, {"/dev/null", "a device"}};
    for (const auto& c : refused) {
        // A drawer or a device under the new name gives ERROR_OBJECT_EXISTS, and the source stays
        // as it was.
        EXPECT_EQ(Rename(part.c_str(), c.target.c_str()), DOSFALSE) << c.name;
        EXPECT_EQ(IoErr(), ERROR_OBJECT_EXISTS) << c.name;
        EXPECT_EQ(Contents(part), "newer") << c.name;
    }
    // A missing source gives ERROR_OBJECT_NOT_FOUND and leaves the target untouched.
    EXPECT_EQ(Rename((folder / "missing").c_str(), path.c_str()), DOSFALSE);
    EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
    EXPECT_EQ(Contents(path), "new");
}

class Locks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The full path with links resolved, which NameFromLock is expected to give back;
        // realpath's buffer is freed after the copy.
        char* full = realpath(folder.Path().c_str(), nullptr);
        ASSERT_NE(full, nullptr);
        fullFolder = full;
        std::free(full);
        // Eight bytes, the size Examine reports below.
        MakeFile(folder / "kick.wav", "RIFF....");
    }

    TempFolder folder;
    std::string fullFolder;
};

TEST_F(Locks, NameFromLockAndAddPartOpenTheDroppedFile)
{
    BPTR lock = Lock(folder.Path().c_str(), SHARED_LOCK);
    ASSERT_NE(lock, ZERO);
    char path[250];
    ASSERT_EQ(NameFromLock(lock, path, sizeof(path)), DOSTRUE);
    EXPECT_EQ(path, fullFolder);
    // AddPart joins the drawer and the name into a path that Open accepts.
    ASSERT_EQ(AddPart(path, "kick.wav", sizeof(path)), TRUE);
    BPTR file = Open(path, MODE_OLDFILE);
    EXPECT_NE(file, ZERO) << path;
    EXPECT_EQ(Close(file), DOSTRUE);
    UnLock(lock);
}

TEST_F(Locks, NameFromLockNeedsRoomForTheTerminator)
{
    BPTR lock = Lock((folder / "kick.wav").c_str(), SHARED_LOCK);
    ASSERT_NE(lock, ZERO);
    const std::string full = fullFolder + "/kick.wav";
    // The path's length plus its terminator.
    const LONG needed = static_cast<LONG>(full.size()) + 1;
    char buffer[600];
    std::memset(buffer, 'S', sizeof(buffer));
    // Each size below the one needed fails with ERROR_LINE_TOO_LONG and leaves the buffer
    // untouched, including zero and negative sizes.
    for (LONG tooSmall : {needed - 1, LONG{1}, LONG{0}, LONG{-5}}) {
        EXPECT_EQ(NameFromLock(lock, buffer, tooSmall), DOSFALSE) << tooSmall;
        EXPECT_EQ(IoErr(), ERROR_LINE_TOO_LONG) << tooSmall;
        EXPECT_EQ(buffer[0], 'S') << tooSmall;
    }
    EXPECT_EQ(NameFromLock(lock, buffer, needed), DOSTRUE);
    EXPECT_EQ(buffer, full);
    // Success writes nothing past the terminator at needed - 1.
    EXPECT_EQ(buffer[needed], 'S');
    UnLock(lock);
}

TEST_F(Locks, ExamineAndDuplicate)
{
    BPTR drawer = Lock(folder.Path().c_str(), SHARED_LOCK);
    // An exclusive lock on the file can stand beside a shared lock on its drawer.
    BPTR file = Lock((folder / "kick.wav").c_str(), EXCLUSIVE_LOCK);
    ASSERT_NE(drawer, ZERO);
    ASSERT_NE(file, ZERO);
    FileInfoBlock fib;
    ASSERT_EQ(Examine(drawer, &fib), DOSTRUE);
    EXPECT_GT(fib.fib_DirEntryType, 0);
    ASSERT_EQ(Examine(file, &fib), DOSTRUE);
    EXPECT_LT(fib.fib_DirEntryType, 0);
    EXPECT_EQ(fib.fib_Size, 8);
    EXPECT_STREQ(fib.fib_FileName, "kick.wav");

    // The copy outlives the original's UnLock, while the original handle becomes invalid.
    BPTR copy = DupLock(file);
    ASSERT_NE(copy, ZERO);
    UnLock(file);
    char name[600];
    EXPECT_EQ(NameFromLock(copy, name, sizeof(name)), DOSTRUE);
    EXPECT_EQ(name, fullFolder + "/kick.wav");
    EXPECT_EQ(NameFromLock(file, name, sizeof(name)), DOSFALSE) << "unlocked";
    EXPECT_EQ(IoErr(), ERROR_INVALID_LOCK);
    // Duplicating ZERO gives ZERO, and UnLock(ZERO) below does nothing.
    EXPECT_EQ(DupLock(ZERO), ZERO);
    UnLock(copy);
    UnLock(drawer);
    UnLock(ZERO);
}

TEST_F(Locks, MissingObjectsAreNotLocked)
{
    EXPECT_EQ(Lock((folder / "missing").c_str(), SHARED_LOCK), ZERO);
    EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
    EXPECT_EQ(Lock(nullptr, SHARED_LOCK), ZERO);
}

TEST_F(Locks, CurrentDirEntersAndComesBack)
{
    char start[4096];
    ASSERT_NE(getcwd(start, sizeof(start)), nullptr);
    BPTR lock = Lock(folder.Path().c_str(), SHARED_LOCK);
    ASSERT_NE(lock, ZERO);
    // CurrentDir answers the lock it replaces. Relative names then resolve in the locked folder.
    const BPTR old = CurrentDir(lock);
    BPTR file = Open("kick.wav", MODE_OLDFILE);
    EXPECT_NE(file, ZERO);
    Close(file);
    // Putting the old lock back answers ours and returns the process to the folder it started in.
    EXPECT_EQ(CurrentDir(old), lock);
    char back[4096];
    ASSERT_NE(getcwd(back, sizeof(back)), nullptr);
    EXPECT_STREQ(back, start);
    UnLock(lock);
}

// What a user is told of a failure: the reason in words, after a header when one is
// given, cut to the buffer with its terminator; SetIoErr answers the code it replaced.
TEST(Fault, NamesTheReasonAFailedCallLeft)
{
    struct Case {
        LONG code;
        const char* header;
        const char* text;
    } cases[] = {
        {ERROR_DISK_FULL, nullptr, "no space is left on the disk"},
        {ERROR_READ_PROTECTED, nullptr, "permission denied"},
        {ERROR_WRITE_PROTECTED, "Harmorel.settings", "Harmorel.settings: the disk is read-only"},
        {ERROR_OBJECT_NOT_FOUND, nullptr, "there is no such file or folder"},
        {4711, nullptr, "error 4711"},
    };
    for (const Case& c : cases) {
        char buffer[100] = {};
        // Fault answers the length written without the terminator. A header comes before ": ", and
        // an unknown code reads "error N".
        EXPECT_EQ(Fault(c.code, c.header, buffer, sizeof buffer), LONG(std::strlen(c.text)));
        EXPECT_STREQ(buffer, c.text) << c.code;
    }
    char small[8];
    std::memset(small, 'x', sizeof small);
    // An 8-byte buffer takes 7 characters and the terminator.
    EXPECT_EQ(Fault(ERROR_DISK_FULL, nullptr, small, sizeof small), 7);
    EXPECT_STREQ(small, "no spac");
    // With no buffer nothing is written and the answer is 0.
    EXPECT_EQ(Fault(ERROR_DISK_FULL, nullptr, nullptr, 10), 0);

    // The reason a real failure leaves, read back in words.
    EXPECT_EQ(Open("/no-such-folder-here/new.wav", MODE_NEWFILE), ZERO);
    char reason[100] = {};
    Fault(IoErr(), nullptr, reason, sizeof reason);
    EXPECT_STREQ(reason, "there is no such file or folder");
    // SetIoErr answers the code it replaces.
    EXPECT_EQ(SetIoErr(ERROR_DISK_FULL), ERROR_OBJECT_NOT_FOUND);
    EXPECT_EQ(IoErr(), ERROR_DISK_FULL);
}

} // namespace

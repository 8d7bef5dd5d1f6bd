/*
 * Checks the path helpers AddPart, FilePart and PathPart against tables of expected results.
 * AddPart runs on a buffer that starts with the drawer and is padded with 'S' bytes. Each case can
 * then check the joined text, and also that nothing at or past the given size was written, and
 * that nothing at all changed when the call fails. FilePart and PathPart are checked on a copy of
 * each path, which is cut at the pointer PathPart returns and then compared.
 */
#include <cstring>
#include <dos/dos.h>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(AddPart, JoinsAsThePlatformDoes)
{
    struct Case {
        const char* name;
        const char* drawer;
        const char* file;
        // The whole room AddPart may use, terminator included.
        ULONG size;
        bool ok;
        const char* result; // the buffer afterwards
    } cases[] = {
        {"volume root", "T:", "1.aiff", 150, true, "T:1.aiff"},
        {"drawer without slash", "/home/user/Music", "song.wav", 150, true,
         "/home/user/Music/song.wav"},
        {"drawer with slash", "/home/user/Music/", "song.wav", 150, true,
         "/home/user/Music/song.wav"},
        {"Linux root", "/", "song.wav", 150, true, "/song.wav"},
        {"empty drawer", "", "song.wav", 150, true, "song.wav"},
        {"relative drawer", "Sounds/Default", "kick.wav", 150, true, "Sounds/Default/kick.wav"},
        {"absolute name replaces", "/home/user", "/tmp/x.wav", 150, true, "/tmp/x.wav"},
        {"assign name replaces", "/home/user", "PROGDIR:Sounds", 150, true, "PROGDIR:Sounds"},
        {"empty name keeps the drawer", "/home/user", "", 150, true, "/home/user"},
        {"exactly fits", "ab", "cd", 6, true, "ab/cd"},
        {"one byte short", "ab", "cd", 5, false, "ab"},
        {"root one byte short", "T:", "xy", 4, false, "T:"},
        {"absolute name too long", "a", "/abcdef", 7, false, "a"},
        {"empty drawer too long", "", "abc", 3, false, ""},
    };
    // In "exactly fits", "ab" plus "/" plus "cd" plus the terminator takes 6 bytes, so a size of 5
    // must fail. After a volume name such as "T:" no slash is added, so "T:xy" needs 5 bytes and a
    // size of 4 fails.
    for (const Case& c : cases) {
        // The buffer ends in sentinels that no call may reach.
        char buffer[200];
        // The fill must come first: strcpy then writes only the drawer and its terminator, and
        // every byte after it stays an 'S' sentinel.
        std::memset(buffer, 'S', sizeof(buffer));
        std::strcpy(buffer, c.drawer);
        char before[200];
        // Snapshot of the whole buffer, sentinels included, taken before the call so both checks
        // below compare against it.
        std::memcpy(before, buffer, sizeof(buffer));
        EXPECT_EQ(AddPart(buffer, c.file, c.size), c.ok ? TRUE : FALSE) << c.name;
        EXPECT_STREQ(buffer, c.result) << c.name;
        if (!c.ok) {
            // A failed call must leave every byte as it was, not just the visible string.
            EXPECT_EQ(std::memcmp(buffer, before, sizeof(buffer)), 0) << c.name;
        }
        // Checked even when the call succeeds: no byte from the size onward may differ from the
        // snapshot.
        for (std::size_t i = c.size; i < sizeof(buffer); ++i) {
            ASSERT_EQ(buffer[i], before[i]) << c.name << ": wrote past the size at " << i;
        }
    }
}

TEST(AddPart, RefusesWhatItCannotRead)
{
    // No terminator lies within the given size, so there is no drawer to read. The call must
    // refuse and leave the four bytes alone.
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(AddPart(unterminated, "x", sizeof(unterminated)), FALSE);
    EXPECT_EQ(std::memcmp(unterminated, "abcd", 4), 0);

    char buffer[8] = "ab";
    // A null buffer, a null name or a zero size each return FALSE, and the buffer keeps "ab".
    EXPECT_EQ(AddPart(nullptr, "x", 8), FALSE);
    EXPECT_EQ(AddPart(buffer, nullptr, 8), FALSE);
    EXPECT_EQ(AddPart(buffer, "x", 0), FALSE);
    EXPECT_STREQ(buffer, "ab");
}

TEST(FilePartAndPathPart, SplitAsThePlatformDoes)
{
    struct Case {
        const char* path;
        const char* file;   // what FilePart points at
        const char* drawer; // what is left when PathPart is cut off
    } cases[] = {
        {"dir/file", "file", "dir"},
        {"T:x", "x", "T:"},
        {"T:", "", "T:"},
        {"/home/user/song.wav", "song.wav", "/home/user"},
        {"/song.wav", "song.wav", "/"},
        {"file", "file", ""},
        {"dir/", "", "dir"},
        {"PROGDIR:Sounds/Default/kick.wav", "kick.wav", "PROGDIR:Sounds/Default"},
        {"T:/x", "x", "T:/"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        EXPECT_STREQ(FilePart(path.c_str()), c.file) << c.path;
        // PathPart returns a writable pointer into the string where the drawer ends. For "T:/x" it
        // lands after the slash, which keeps "T:/", while for "dir/" it lands on the slash, which
        // keeps "dir".
        char* end = PathPart(path.c_str());
        // Guards the write below against a pointer before the string's start.
        ASSERT_GE(end, path.data()) << c.path;
        *end = '\0';
        EXPECT_STREQ(path.c_str(), c.drawer) << c.path;
    }
    // Both accept a null path and return null.
    EXPECT_EQ(FilePart(nullptr), nullptr);
    EXPECT_EQ(PathPart(nullptr), nullptr);
}

} // namespace

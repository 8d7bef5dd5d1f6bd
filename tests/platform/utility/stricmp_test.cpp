/*
 * Checks Stricmp and Strnicmp against tables of string pairs, including null pointers, empty
 * strings and non-letters, comparing only the sign of each result. Every Stricmp pair is checked
 * in both orders, so the table also pins down that swapping the arguments flips the sign.
 */
#include <gtest/gtest.h>
#include <utility/utility.h>

namespace {

// Folds any result into -1, 0 or 1 by subtracting one comparison from the other, e.g. 37 gives 1 -
// 0 = 1, so only the direction of a comparison is checked.
int Sign(LONG value)
{
    return (value > 0) - (value < 0);
}

TEST(Stricmp, ComparesWithoutCase)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"camdusbmidi.class", "CAMDUSBMIDI.CLASS", 0},
        {"F10", "f10", 0},
        {"", "", 0},
        {"F1", "F10", -1},
        {"F10", "F1", 1},
        {"abc", "ABD", -1},
        {"Zebra", "apple", 1},
        {"[", "{", -1},              // '[' lies between 'Z' and 'a': no folding of non-letters
        {"\xc3\xa9", "\xc3\x89", 1}, // bytes of UTF-8 characters are never folded
        {nullptr, nullptr, 0},
        {nullptr, "", -1},
        {"", nullptr, 1},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.a ? c.a : "NULL") + " vs " + (c.b ? c.b : "NULL");
        EXPECT_EQ(Sign(Stricmp(c.a, c.b)), c.sign) << name;
        // The null rows rely on this too: null sorts before the empty string, and two nulls are
        // equal.
        EXPECT_EQ(Sign(Stricmp(c.b, c.a)), -c.sign) << name << " swapped";
    }
}

// Length 0 and the negative length -5 both compare nothing and give equal; with length 4, "mp3"
// ends where "MP3file" has 'f', so the shorter one sorts first.
TEST(Strnicmp, ComparesOnlyTheGivenLength)
{
    struct Case {
        const char* a;
        const char* b;
        LONG length;
        int sign;
    } cases[] = {
        {"song.MP3", ".mp3x", 0, 0}, {"MP3", "mp3", 3, 0},  {"mp3file", "MP3", 3, 0},
        {"mp3", "MP3file", 4, -1},   {"ogg", "mp3", 3, 1},  {"abc", "abd", 2, 0},
        {"abc", "abd", -5, 0},       {nullptr, "a", 1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(Strnicmp(c.a, c.b, c.length)), c.sign)
            << (c.a ? c.a : "NULL") << " vs " << c.b << " over " << c.length;
    }
}

} // namespace

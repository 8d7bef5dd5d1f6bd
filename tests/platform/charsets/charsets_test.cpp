/*
 * Tests a charset API on four points: the system charset taken from LC_ALL, charset names turned
 * into MIBenum numbers, conversion to UTF-8 with GetByteSize agreeing with ConvertText, and
 * failures that return -1 without touching the destination. ScopedLocale sets LC_ALL only for its
 * own scope, so each locale case stands alone.
 */
#include <charsets/charsets.h>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// MIBenum numbers used by the conversion cases; the names test expects these same values for
// "ISO-8859-1", "US-ASCII" and "KOI8-R".
constexpr ULONG mibLatin1 = 4;
constexpr ULONG mibAscii = 3;
constexpr ULONG mibKoi8r = 2084;

// Sets LC_ALL for its lifetime, then puts back the earlier value or removes the variable if there
// was none.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* value)
    {
        const char* old = std::getenv("LC_ALL");
        hadOld_ = old != nullptr;
        // The getenv result is copied because the setenv that follows may overwrite the storage it
        // points to.
        old_ = hadOld_ ? old : "";
        setenv("LC_ALL", value, 1);
    }
    ~ScopedLocale()
    {
        if (hadOld_) {
            setenv("LC_ALL", old_.c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }

private:
    std::string old_;
    bool hadOld_ = false;
};

TEST(Charsets, SystemCharsetFollowsTheLocale)
{
    struct Case {
        const char* locale;
        ULONG mib;
        const char* name;
    } cases[] = {
        {"C.UTF-8", MIBENUM_UTF_8, "UTF-8"},
        {"C", mibAscii, "US-ASCII"},
        {"POSIX", mibAscii, "US-ASCII"},
    };
    for (const Case& c : cases) {
        ScopedLocale locale(c.locale);
        // "untouched" is a starting value, so a call that writes nothing would show up in the
        // check.
        char name[32] = "untouched";
        EXPECT_EQ(GetSystemCharset(name, sizeof(name)), c.mib) << c.locale;
        EXPECT_STREQ(name, c.name) << c.locale;
        // A null buffer of size zero still gives the number.
        EXPECT_EQ(GetSystemCharset(nullptr, 0), c.mib) << c.locale;
    }
    ScopedLocale utf8("C.UTF-8");
    char tiny[3] = "xy";
    // "UTF-8" needs six bytes with its terminator, so three bytes of room get an empty string
    // while the number is still returned.
    EXPECT_EQ(GetSystemCharset(tiny, sizeof(tiny)), MIBENUM_UTF_8);
    EXPECT_STREQ(tiny, "") << "a name that does not fit is not cut";
}

TEST(Charsets, NamesToNumbers)
{
    struct Case {
        const char* name;
        ULONG mib;
    } cases[] = {
        {"UTF-8", 106},        {"utf8", 106},     {"ISO-8859-1", 4},
        {"ISO8859-1", 4},      {"latin1", 4},     {"ISO-8859-15", 111},
        {"ANSI_X3.4-1968", 3}, {"US-ASCII", 3},   {"windows-1252", 2252},
        {"CP1252", 2252},      {"ISO-8859-2", 5}, {"KOI8-R", 2084},
        {"EUC-JP", 0},         {"", 0},           {nullptr, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetCharsetNumber(c.name), c.mib) << (c.name ? c.name : "NULL");
    }
}

TEST(Charsets, ConvertsToUtf8)
{
    struct Case {
        const char* name;
        std::string text;
        ULONG mib;
        std::string utf8;
    } cases[] = {
        {"Latin-1",
         "Caf\xe9 \xfc"
         "ber",
         mibLatin1,
         "Caf\xc3\xa9 \xc3\xbc"
         "ber"},
        {"ASCII", "kick.wav", mibAscii, "kick.wav"},
        {"KOI8-R", "\xf0\xc9\xc1\xce\xc9\xce\xcf", mibKoi8r,
         "\xd0\x9f\xd0\xb8\xd0\xb0\xd0\xbd\xd0\xb8\xd0\xbd\xd0\xbe"},
        {"UTF-8 as it is", "\xc3\xa9t\xc3\xa9", MIBENUM_UTF_8, "\xc3\xa9t\xc3\xa9"},
        {"empty", "", mibLatin1, ""},
    };
    for (const Case& c : cases) {
        // Length -1 means the text runs to its terminator. GetByteSize must predict the byte count
        // ConvertText returns, with no terminator counted; in Latin-1, "Caf\xe9 \xfcber" grows
        // from 9 bytes to 11.
        EXPECT_EQ(GetByteSize(c.text.c_str(), -1, c.mib, MIBENUM_UTF_8),
                  static_cast<LONG>(c.utf8.size()))
            << c.name;
        char dest[64];
        // Filling the buffer with 'S' lets the check see both the terminator ConvertText writes
        // and any byte written after it.
        std::memset(dest, 'S', sizeof(dest));
        EXPECT_EQ(ConvertText(c.text.c_str(), -1, dest, -1, c.mib, MIBENUM_UTF_8),
                  static_cast<LONG>(c.utf8.size()))
            << c.name;
        EXPECT_EQ(std::string(dest), c.utf8) << c.name;
        EXPECT_EQ(dest[c.utf8.size() + 1], 'S') << c.name << ": wrote past the terminator";
    }
    // A given length converts that much, zero bytes included.
    const char withZero[] = {'a', '\0', 'b'};
    EXPECT_EQ(GetByteSize(withZero, 3, mibLatin1, MIBENUM_UTF_8), 3);
    EXPECT_EQ(GetByteSize("abcdef", 2, mibLatin1, MIBENUM_UTF_8), 2);
}

TEST(Charsets, WhatCannotBeConvertedFailsAndLeavesDestAlone)
{
    // 1000 Latin-1 bytes of 0xE9 need 2000 UTF-8 bytes, more than the 1500 allowed. The 2100-byte
    // buffer is large enough that an overrun would land inside it and be seen.
    const std::string longText(1000, '\xe9');
    struct Case {
        const char* name;
        const char* text;
        LONG length;
        LONG destSize;
        ULONG source;
        ULONG target;
    } cases[] = {
        {"bad UTF-8", "ok \xc3\x28 then", -1, -1, MIBENUM_UTF_8, MIBENUM_UTF_8},
        {"cut UTF-8", "ok \xc3", -1, -1, MIBENUM_UTF_8, MIBENUM_UTF_8},
        {"UTF-16 surrogate in UTF-8", "\xed\xa0\x80", -1, -1, MIBENUM_UTF_8, MIBENUM_UTF_8},
        {"8-bit in ASCII", "caf\xe9", -1, -1, mibAscii, MIBENUM_UTF_8},
        {"not in the target", "\xc3\xa9", -1, -1, MIBENUM_UTF_8, mibAscii},
        {"unknown source", "abc", -1, -1, 9999, MIBENUM_UTF_8},
        {"unknown target", "abc", -1, -1, mibLatin1, 0},
        {"no text", nullptr, -1, -1, mibLatin1, MIBENUM_UTF_8},
        {"bad length", "abc", -2, -1, mibLatin1, MIBENUM_UTF_8},
        {"no room for the terminator", "abc", -1, 3, mibLatin1, MIBENUM_UTF_8},
        {"no room at all", "abc", -1, 0, mibLatin1, MIBENUM_UTF_8},
        {"grows past the room", longText.c_str(), -1, 1500, mibLatin1, MIBENUM_UTF_8},
    };
    for (const Case& c : cases) {
        char dest[2100];
        std::memset(dest, 'S', sizeof(dest));
        EXPECT_EQ(ConvertText(c.text, c.length, dest, c.destSize, c.source, c.target), -1)
            << c.name;
        // A failing call must leave the whole buffer as 'S', not just its first bytes.
        for (std::size_t i = 0; i < sizeof(dest); ++i) {
            ASSERT_EQ(dest[i], 'S') << c.name << ": byte " << i << " written";
        }
        // The size is checked only for cases with no room limit, because GetByteSize takes no
        // destination size.
        if (c.destSize == -1) {
            EXPECT_EQ(GetByteSize(c.text, c.length, c.source, c.target), -1) << c.name;
        }
    }
    // A null destination also fails.
    EXPECT_EQ(ConvertText("abc", -1, nullptr, -1, mibLatin1, MIBENUM_UTF_8), -1);
}

} // namespace

/*
 * Checks the case-insensitive pattern parser and matcher, and the translation of patterns into
 * name filters. Matches parses a pattern and then matches the parsed form, so the table cases
 * exercise both steps. Other tests check the parse results for wild, plain and damaged patterns,
 * and that a failed parse leaves the destination unwritten. They also check that the step count
 * read through dos_internal::LastPatternMatchSteps stays within a polynomial bound.
 * PatternToNameFilters must either produce space-separated filters or return FALSE and leave its
 * output as it was.
 */
#include <cstring>
#include <dos/dos.h>
#include <dos/dos_private.h>
#include <gtest/gtest.h>
#include <string>

namespace {

// MatchPatternNoCase is given the parsed form, so the pattern is parsed first into a 256-byte
// buffer, and a negative parse result is reported against the pattern.
bool Matches(const char* pattern, const char* name)
{
    char parsed[256];
    EXPECT_GE(ParsePatternNoCase(pattern, parsed, sizeof(parsed)), 0) << pattern;
    return MatchPatternNoCase(parsed, name) != FALSE;
}

TEST(Patterns, MatchTable)
{
    // A quote makes the next character literal: "'#'?" matches only the text "#?", while in "'#?"
    // the "?" stays wild. "~(a)" matches the empty name, and "x~(a)" rejects "xa" but accepts
    // "xab". The last two cases are long texts that cannot match, built to force many
    // alternatives.
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"#?.(wav|aiff|mp3|ogg)", "Song.WAV", true},
        {"#?.(wav|aiff|mp3|ogg)", "song.aiff", true},
        {"#?.(wav|aiff|mp3|ogg)", "song.flac", false},
        {"#?.(wav|aiff|mp3|ogg)", "song.wav.txt", false},
        {"#?.(wav|aiff|mp3|ogg)", ".ogg", true},
        {"#?.(WAV|aiff)", "x.wav", true},
        {"#?", "", true},
        {"#?", "anything at all", true},
        {"?", "", false},
        {"?", "a", true},
        {"?", "ab", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"#a", "", true},
        {"#a", "AAAA", true},
        {"#a", "aab", false},
        {"#(ab)c", "ababc", true},
        {"#(ab)c", "abac", false},
        {"a(b|c(d|e))f", "acef", true},
        {"a(b|c(d|e))f", "abf", true},
        {"a(b|c(d|e))f", "acf", false},
        {"(|x)y", "y", true},
        {"~(#?.info)", "disk.info", false},
        {"~(#?.info)", "disk.wav", true},
        {"~(a)", "", true},
        {"x~(a)", "xa", false},
        {"x~(a)", "xab", true},
        {"[a-c]x", "Bx", true},
        {"[a-c]x", "dx", false},
        {"[~a-c]x", "dx", true},
        {"[~a-c]x", "Ax", false},
        {"[abc]#?", "cat", true},
        {"'#'?", "#?", true},
        {"'#'?", "#a", false},
        {"'#?", "#a", true},
        {"a'(b", "A(B", true},
        {"song.wav", "SONG.WAV", true},
        {"song.wav", "song.wa", false},
        {"#?#?#?#?#?#?x", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaay", false},
        {"#(#a)b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Matches(c.pattern, c.name), c.match) << c.pattern << " on \"" << c.name << "\"";
    }
}

// Nested repetitions and negations once cost time exponential in their depth (over a
// minute for the first case). The matcher's steps must stay within a polynomial of the
// pattern's and the text's lengths.
TEST(Patterns, NestedRepeatsAndNegationsStayPolynomial)
{
    // Used both as pattern and as text. As text it must match itself, while its runs of repeats
    // and negations give the matcher many ways to split the text.
    const std::string selfMatching = "###############~~~~#############~~~#############X$";
    struct Case {
        std::string pattern;
        std::string name;
        bool match;
    } cases[] = {
        {"#~#~#~#~#~#~#~#~a", std::string(240, 'b'), false},
        {"#~#~#~#~#~#~#~#~a", std::string(240, 'a'), true},
        {"~#~#~#~#~#~#~#~a", std::string(240, 'b'), false},
        {selfMatching, selfMatching, true},
        {selfMatching, "x$", false},
        {"#(#(#(#(#(a|b)))))c", std::string(200, 'a') + "d", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Matches(c.pattern.c_str(), c.name.c_str()), c.match) << c.pattern;
        const auto steps = static_cast<double>(dos_internal::LastPatternMatchSteps());
        // The bound is (pattern length + 1) squared times (text length + 2) squared. For the
        // 17-character "#~#~#~#~#~#~#~#~a" on 240 characters it is 18 squared times 242 squared,
        // that is 324 times 58564, or 18974736 steps.
        const double bound = (c.pattern.size() + 1.0) * (c.pattern.size() + 1.0) *
                             (c.name.size() + 2.0) * (c.name.size() + 2.0);
        // A zero count would mean no steps were recorded for this match, which would make the
        // bound check meaningless.
        EXPECT_GT(steps, 0) << c.pattern;
        EXPECT_LE(steps, bound) << c.pattern << " on " << c.name.size() << " characters";
    }
    // What the matcher keeps per position is bounded: a repeated negation over a text far
    // longer than any name is refused as out of memory instead of exhausting it.
    const std::string huge(200000, 'a');
    // The pattern text is given unparsed. A repeated negation over 200000 characters must fail
    // with ERROR_NO_FREE_STORE. "#?a" on the same text still matches, so the refusal comes from
    // what the negation keeps per position, not from the text's length alone.
    EXPECT_EQ(MatchPatternNoCase("#~b", huge.c_str()), FALSE);
    EXPECT_EQ(IoErr(), ERROR_NO_FREE_STORE);
    EXPECT_EQ(MatchPatternNoCase("#?a", huge.c_str()), TRUE);
}

TEST(Patterns, ParseTellsWildFromPlainAndRefusesDamage)
{
    // 1 marks a wild pattern, 0 a plain one and -1 a damaged one. "'#x" is plain because the quote
    // makes "#" literal.
    struct Case {
        const char* pattern;
        LONG result;
    } cases[] = {
        {"#?.wav", 1},   {"a?", 1},   {"(a|b)", 1}, {"~a", 1},     {"[ab]", 1},
        {"song.wav", 0}, {"'#x", 0},  {"", 0},      {"(a", -1},    {"a)", -1},
        {"((a)", -1},    {"[a-", -1}, {"[]", -1},   {"[z-a]", -1}, {"a'", -1},
        {"#", -1},       {"(#)", -1}, {"~", -1},    {"a|#", -1},
    };
    for (const Case& c : cases) {
        char parsed[64];
        std::memset(parsed, 'S', sizeof(parsed));
        EXPECT_EQ(ParsePatternNoCase(c.pattern, parsed, sizeof(parsed)), c.result) << c.pattern;
        // A failed parse must not touch even the first byte of the destination.
        if (c.result < 0) {
            EXPECT_EQ(parsed[0], 'S') << c.pattern << ": destination written on failure";
        }
    }
    // Nesting 5000 deep is refused by the parser, and the matcher given the same text returns
    // FALSE.
    const std::string deep = std::string(5000, '(') + "a" + std::string(5000, ')');
    char parsed[16000];
    EXPECT_EQ(ParsePatternNoCase(deep.c_str(), parsed, sizeof(parsed)), -1);
    EXPECT_EQ(MatchPatternNoCase(deep.c_str(), "a"), FALSE);
}

TEST(Patterns, ParseNeedsRoomForTheParsedForm)
{
    const char* pattern = "#?.(wav|aiff)";
    // "#?.(wav|aiff)" has 13 characters, so the parsed form needs 14 bytes.
    const LONG needed = static_cast<LONG>(std::strlen(pattern)) + 1;
    char parsed[32];
    std::memset(parsed, 'S', sizeof(parsed));
    // With 13 bytes the parse fails before writing anything.
    EXPECT_EQ(ParsePatternNoCase(pattern, parsed, needed - 1), -1);
    EXPECT_EQ(parsed[0], 'S');
    EXPECT_EQ(ParsePatternNoCase(pattern, parsed, needed), 1);
    // The byte just past the allowed size keeps its sentinel.
    EXPECT_EQ(parsed[needed], 'S');
    // Null pattern or destination is refused, and so is a null text for the matcher.
    EXPECT_EQ(ParsePatternNoCase(nullptr, parsed, needed), -1);
    EXPECT_EQ(ParsePatternNoCase(pattern, nullptr, needed), -1);
    EXPECT_EQ(MatchPatternNoCase(nullptr, "x"), FALSE);
    EXPECT_EQ(MatchPatternNoCase(parsed, nullptr), FALSE);
}

TEST(PatternToNameFilters, TranslatesTheRequesterPatterns)
{
    struct Case {
        const char* pattern;
        const char* filters; // nullptr: not expressible
    } cases[] = {
        {"#?.(wav|aiff|mp3|ogg)", "*.wav *.aiff *.mp3 *.ogg"},
        {"#?.(ogg|mp3)", "*.ogg *.mp3"},
        {"#?.wav", "*.wav"},
        {"#?", "*"},
        {"#?.(wav|)", nullptr},
        {"#?.(w?v)", nullptr},
        {"#?.(a|(b|c))", nullptr},
        {"song.wav", nullptr},
        {"#?.w#av", nullptr},
        {"~(#?.info)", nullptr},
        {"#?.", nullptr},
        {"#?.(*)", nullptr},
    };
    // Pre-filled so a refusal can be seen to leave the output alone.
    for (const Case& c : cases) {
        char out[64] = "untouched";
        EXPECT_EQ(PatternToNameFilters(c.pattern, out, sizeof(out)),
                  c.filters != nullptr ? TRUE : FALSE)
            << c.pattern;
        EXPECT_STREQ(out, c.filters != nullptr ? c.filters : "untouched") << c.pattern;
    }
    // "*.wav *.aiff" needs 12 characters plus a terminator, 13 bytes, so 11 bytes must be refused
    // without writing.
    char small[11] = "untouched";
    EXPECT_EQ(PatternToNameFilters("#?.(wav|aiff)", small, sizeof(small)), FALSE);
    EXPECT_STREQ(small, "untouched");
    // A zero size is refused as well.
    EXPECT_EQ(PatternToNameFilters("#?.(wav|aiff)", small, 0), FALSE);
}

} // namespace

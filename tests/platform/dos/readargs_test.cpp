/*
 * Drives ReadArgs with argument templates, once against program arguments and once against
 * caller-supplied command lines, checking the result, IoErr and every slot of the result array.
 * Check fills an array one slot longer than the case needs with sentinel + index and then runs a
 * parse function. It renders each slot with Describe into the form the case expects, so a slot
 * still holding its own sentinel reads as "-". On failure every slot must stay untouched, and in
 * every case the extra last slot must keep its sentinel. FreeArgs is called on each result.
 */
#include <cstring>
#include <dos/dos.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Slot i starts as sentinel + i, so an untouched slot is told apart from any written value and
// from its neighbours.
constexpr IPTR sentinel = 0x5E47100;

// A slot as text, read the way the expectation says: "-" untouched, "s:text",
// "n:number", "switch", "m:a|b" strings, "mn:1|2" numbers.
std::string Describe(IPTR slot, const std::string& expected, std::size_t index)
{
    // Only a slot's own sentinel counts as untouched.
    if (slot == sentinel + index) {
        return "-";
    }
    // A slot expected untouched but changed renders as "written", which cannot equal "-".
    if (expected == "-") {
        return "written";
    }
    if (expected == "switch") {
        // A set switch must hold DOSTRUE; any other value is shown as a number so the mismatch is
        // visible.
        return slot == ToIPTR(DOSTRUE) ? "switch" : "switch " + std::to_string(slot);
    }
    // The kind is the text before the colon. "mn" is not matched by the tests below and falls
    // through to the last loop.
    const std::string kind = expected.substr(0, expected.find(':'));
    std::string text = kind + ":";
    if (kind == "s") {
        return text + reinterpret_cast<const char*>(slot);
    }
    if (kind == "n") {
        // A number slot holds a pointer to a LONG, not the number itself.
        return text + std::to_string(*reinterpret_cast<const LONG*>(slot));
    }
    if (kind == "m") {
        // A multi slot holds a null-terminated array of string pointers, joined here with "|"
        // between items.
        for (auto* item = reinterpret_cast<char* const*>(slot); *item != nullptr; ++item) {
            text += std::string(item == reinterpret_cast<char* const*>(slot) ? "" : "|") + *item;
        }
        return text;
    }
    // Numbers in a multi slot: a null-terminated array of LONG pointers, so "1", "2", "-3" render
    // as "mn:1|2|-3".
    for (auto* item = reinterpret_cast<LONG* const*>(slot); *item != nullptr; ++item) {
        text += (item == reinterpret_cast<LONG* const*>(slot) ? "" : "|") + std::to_string(**item);
    }
    return text;
}

struct Case {
    const char* name;
    const char* argTemplate;
    std::vector<const char*> argv; // argv[0] is the program
    LONG error;                    // 0: the parse succeeds
    // One expectation per template item, in template order.
    std::vector<std::string> slots;
};

void Check(const Case& c, RDArgs* (*parse)(const Case&, IPTR*))
{
    // The extra slot catches writes past the template's items.
    std::vector<IPTR> array(c.slots.size() + 1);
    for (std::size_t i = 0; i < array.size(); ++i) {
        array[i] = sentinel + i;
    }
    RDArgs* args = parse(c, array.data());
    EXPECT_EQ(args != nullptr, c.error == 0) << c.name;
    if (args == nullptr) {
        EXPECT_EQ(IoErr(), c.error) << c.name;
    }
    for (std::size_t i = 0; i < c.slots.size(); ++i) {
        // When the parse fails every slot is expected untouched, whatever the case lists.
        const std::string& expected = args != nullptr ? c.slots[i] : "-";
        EXPECT_EQ(Describe(array[i], expected, i), expected) << c.name << ", slot " << i;
    }
    EXPECT_EQ(array.back(), sentinel + c.slots.size()) << c.name << ": wrote past the slots";
    // Called on null results too; NothingToFree checks that FreeArgs accepts null.
    FreeArgs(args);
}

RDArgs* ParseProgramArguments(const Case& c, IPTR* array)
{
    // With a null RDArgs, ReadArgs reads the arguments set here.
    SetProgramArguments(static_cast<int>(c.argv.size()), c.argv.data());
    return ReadArgs(c.argTemplate, array, nullptr);
}

TEST(ReadArgs, ProgramArguments)
{
    constexpr const char* studio = "INPUT/A,ANTIALIAS/N";
    // In "multi leaves the required last", FROM/M takes "a" and "b" but leaves "c" for the
    // required TO, and "quiet" sets the switch. In "value is a keyword's text", "SIZE" after NAME
    // is taken as NAME's value.
    const Case cases[] = {
        {"with INPUT", studio, {"Harmorel", "song.wav"}, 0, {"s:song.wav", "-"}},
        {"without INPUT", studio, {"Harmorel"}, ERROR_REQUIRED_ARG_MISSING, {"-", "-"}},
        {"only ANTIALIAS",
         studio,
         {"Harmorel", "ANTIALIAS", "3"},
         ERROR_REQUIRED_ARG_MISSING,
         {"-", "-"}},
        {"KEY value", studio, {"Harmorel", "song.wav", "ANTIALIAS", "3"}, 0, {"s:song.wav", "n:3"}},
        {"KEY=value first",
         studio,
         {"Harmorel", "ANTIALIAS=4", "song.wav"},
         0,
         {"s:song.wav", "n:4"}},
        {"keywords in any case",
         studio,
         {"Harmorel", "antialias", "-2", "Input", "x"},
         0,
         {"s:x", "n:-2"}},
        {"number by position", studio, {"Harmorel", "song.wav", "+12"}, 0, {"s:song.wav", "n:12"}},
        {"word number",
         studio,
         {"Harmorel", "song.wav", "ANTIALIAS", "three"},
         ERROR_BAD_NUMBER,
         {"-", "-"}},
        {"number with tail",
         studio,
         {"Harmorel", "song.wav", "ANTIALIAS=12x"},
         ERROR_BAD_NUMBER,
         {"-", "-"}},
        {"number too large",
         studio,
         {"Harmorel", "song.wav", "ANTIALIAS", "99999999999"},
         ERROR_BAD_NUMBER,
         {"-", "-"}},
        {"empty number",
         studio,
         {"Harmorel", "song.wav", "ANTIALIAS="},
         ERROR_BAD_NUMBER,
         {"-", "-"}},
        {"too many", studio, {"Harmorel", "a.wav", "3", "b.wav"}, ERROR_TOO_MANY_ARGS, {"-", "-"}},
        {"keyword without value",
         studio,
         {"Harmorel", "a.wav", "ANTIALIAS"},
         ERROR_KEY_NEEDS_ARG,
         {"-", "-"}},
        {"given twice",
         studio,
         {"Harmorel", "INPUT=a", "INPUT", "b"},
         ERROR_TOO_MANY_ARGS,
         {"-", "-"}},
        {"value with =", "NAME/A", {"Harmorel", "a=b"}, 0, {"s:a=b"}},
        {"value is a keyword's text",
         "NAME/A,SIZE/N",
         {"Harmorel", "NAME", "SIZE"},
         0,
         {"s:SIZE", "-"}},
        {"alias", "FILE=NAME/K,SIZE/N", {"Harmorel", "name=x"}, 0, {"s:x", "-"}},
        {"keyword item by position", "FILE=NAME/K", {"Harmorel", "x"}, ERROR_TOO_MANY_ARGS, {"-"}},
        {"multi leaves the required last",
         "FROM/M/A,TO/A,QUIET/S",
         {"Harmorel", "a", "b", "c", "quiet"},
         0,
         {"m:a|b", "s:c", "switch"}},
        {"multi without what follows",
         "FROM/M/A,TO/A",
         {"Harmorel", "a"},
         ERROR_REQUIRED_ARG_MISSING,
         {"-", "-"}},
        {"multi numbers", "NUMS/M/N", {"Harmorel", "1", "2", "-3"}, 0, {"mn:1|2|-3"}},
        {"multi bad number", "NUMS/M/N", {"Harmorel", "1", "x"}, ERROR_BAD_NUMBER, {"-"}},
        {"switch absent", "QUIET/S,NAME", {"Harmorel", "n"}, 0, {"-", "s:n"}},
        {"switch with value", "QUIET/S", {"Harmorel", "QUIET=1"}, ERROR_TOO_MANY_ARGS, {"-"}},
        {"empty template", "", {"Harmorel", "x"}, ERROR_TOO_MANY_ARGS, {}},
        {"unknown modifier", "INPUT/Q", {"Harmorel", "x"}, ERROR_BAD_TEMPLATE, {"-"}},
        {"two multis", "A/M,B/M", {"Harmorel", "x"}, ERROR_BAD_TEMPLATE, {"-", "-"}},
        {"empty name", "INPUT,,X", {"Harmorel", "x"}, ERROR_BAD_TEMPLATE, {"-", "-", "-"}},
    };
    for (const Case& c : cases) {
        Check(c, ParseProgramArguments);
    }
    // Clears the arguments so later tests do not see the last case's.
    SetProgramArguments(0, nullptr);
}

TEST(ReadArgs, CommandLineWithQuotes)
{
    constexpr const char* studio = "INPUT/A,ANTIALIAS/N";
    // Here argv[0] is the whole command line. Inside quotes "*\"" gives a quote and "**" gives an
    // asterisk, and text after the first new line is not read.
    const Case cases[] = {
        {"quoted value",
         studio,
         {"\"My Song.wav\" ANTIALIAS=\"5\"\n"},
         0,
         {"s:My Song.wav", "n:5"}},
        {"quoted keyword text is a value", studio, {"\"INPUT\""}, 0, {"s:INPUT", "-"}},
        {"escapes", "NAME/A", {"\"say *\"hi*\" **\""}, 0, {"s:say \"hi\" *"}},
        {"KEY=\"value\"", studio, {"  input=\"a b\"\tantialias 1 "}, 0, {"s:a b", "n:1"}},
        {"ends at the new line", studio, {"a.wav\nb.wav"}, 0, {"s:a.wav", "-"}},
        {"empty line", studio, {"\n"}, ERROR_REQUIRED_ARG_MISSING, {"-", "-"}},
    };
    for (const Case& c : cases) {
        Check(c, [](const Case& line, IPTR* array) {
            // A caller's own RDArgs is filled and kept: FreeArgs must not delete it.
            static RDArgs args;
            // The parse reads from CS_CurChr onward, so it is reset to the start of this line.
            args.RDA_Source.CS_Buffer = const_cast<STRPTR>(line.argv[0]);
            args.RDA_Source.CS_Length = static_cast<LONG>(std::strlen(line.argv[0]));
            args.RDA_Source.CS_CurChr = 0;
            RDArgs* result = ReadArgs(line.argTemplate, array, &args);
            // A caller-supplied RDArgs must come back as itself, never as a new one.
            EXPECT_TRUE(result == nullptr || result == &args) << line.name;
            return result;
        });
    }
}

TEST(ReadArgs, NothingToFree)
{
    // Null must be accepted without effect.
    FreeArgs(nullptr);
    IPTR array[1] = {sentinel};
    // A null template fails with ERROR_BAD_TEMPLATE and leaves the array untouched.
    EXPECT_EQ(ReadArgs(nullptr, array, nullptr), nullptr);
    EXPECT_EQ(IoErr(), ERROR_BAD_TEMPLATE);
    // A null array is refused as well.
    EXPECT_EQ(ReadArgs("INPUT", nullptr, nullptr), nullptr);
    EXPECT_EQ(array[0], sentinel);
}

} // namespace

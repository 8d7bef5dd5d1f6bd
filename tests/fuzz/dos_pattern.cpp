// The pattern parser and matcher, and the translation of patterns into the file
// dialog's name filters. Input: the pattern, a new line, the name to match.
#include "fuzz.h"

#include <cstring>
#include <dos/dos.h>
#include <string>
#include <vector>

namespace {

// Patterns and names longer than any a user types: the matcher's cost grows with both,
// and each run must stay short.
constexpr std::size_t maxPattern = 256;
constexpr std::size_t maxName = 256;

// A text as a C string in a buffer of exactly its size.
std::vector<char> CString(const std::string& text)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return buffer;
}

void MakeSeeds(const std::string& folder)
{
    fuzz::WriteSeeds(folder, {
                                 {"any-of-the-studio", "#?.(wav|aiff|mp3|ogg)\nSong.WAV"},
                                 {"any", "#?\nanything"},
                                 {"one-char", "a?c\nabc"},
                                 {"repeat-group", "#(ab)c\nababc"},
                                 {"nested-groups", "a(b|c(d|e))f\nacef"},
                                 {"not", "~(#?.info)\nsong.wav"},
                                 {"set", "[a-c]#[~0-9]\nbxy"},
                                 {"quote", "'#'?\n#?"},
                                 {"plain", "Default\ndefault"},
                                 {"damaged", "(a|b\nab"},
                             });
}

} // namespace

HARMOREL_FUZZ_SEEDS(MakeSeeds);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string pattern = input.substr(0, std::min(split, maxPattern));
    const std::string name =
        split == std::string::npos ? std::string() : input.substr(split + 1, maxName);
    std::vector<char> source = CString(pattern);
    std::vector<char> subject = CString(name);
    const std::size_t length = std::strlen(source.data());

    // Exactly the space the parsed form needs, and one byte less.
    std::vector<char> parsed(length + 1);
    const LONG wild = ParsePatternNoCase(source.data(), parsed.data(), LONG(parsed.size()));
    if (length > 0) {
        std::vector<char> tooShort(length);
        ParsePatternNoCase(source.data(), tooShort.data(), LONG(tooShort.size()));
    }
    if (wild >= 0) {
        MatchPatternNoCase(parsed.data(), subject.data());
    }

    // The file dialog's filters, in a buffer of a size the input chooses.
    std::vector<char> filters(1 + (size > 0 ? data[0] % 64 : 0), 'x');
    PatternToNameFilters(source.data(), filters.data(), ULONG(filters.size()));
    return 0;
}

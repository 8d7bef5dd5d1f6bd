// ReadArgs, on a command line and on the program's arguments. Input: the template, a
// new line, then the command line (read from a buffer of exactly its size, with no
// terminator); the program's arguments are the command line's lines.
#include "fuzz.h"

#include <cstring>
#include <dos/argtemplate.h>
#include <dos/dos.h>
#include <string>
#include <vector>

namespace {

constexpr IPTR untouched = 0x5EED5EED;

// Where the values read go, so that reading them is not left out.
volatile std::size_t used;

void MakeSeeds(const std::string& folder)
{
    fuzz::WriteSeeds(folder,
                     {
                         {"studio", "INPUT/A,ANTIALIAS/N\n\"My Song.wav\" ANTIALIAS=5"},
                         {"studio-keywords", "INPUT/A,ANTIALIAS/N\n  input=\"a b\"\tantialias 1 "},
                         {"escapes", "NAME/A\n\"say *\"hi*\" **\" *N *E"},
                         {"multi", "FILES/M/A,TO/A,QUIET/S\na.wav b.wav c.wav TO out.wav QUIET"},
                         {"numbers", "VALUES/M/N,LIMIT/K/N\n1 -2 +3 LIMIT=2147483647"},
                         {"aliases", "FROM=IN/A,TO=OUT/K\nin a.wav out b.wav"},
                         {"lines", "INPUT/A,ANTIALIAS/N\na.wav\nb.wav"},
                     });
}

// Reads every slot a successful parse filled, as a program would.
std::size_t Use(const std::vector<dos_internal::ArgItem>& items, const std::vector<IPTR>& array)
{
    std::size_t used = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const IPTR slot = array[i];
        if (slot == untouched) {
            continue;
        }
        const dos_internal::ArgItem& item = items[i];
        if (item.isSwitch) {
            used += slot == IPTR(DOSTRUE);
        } else if (item.multi && item.numeric) {
            for (LONG** n = reinterpret_cast<LONG**>(slot); *n != nullptr; ++n) {
                used += std::size_t(**n);
            }
        } else if (item.multi) {
            for (char** s = reinterpret_cast<char**>(slot); *s != nullptr; ++s) {
                used += std::strlen(*s);
            }
        } else if (item.numeric) {
            used += std::size_t(*reinterpret_cast<LONG*>(slot));
        } else {
            used += std::strlen(reinterpret_cast<const char*>(slot));
        }
    }
    return used;
}

void Parse(const char* argTemplate, const std::vector<dos_internal::ArgItem>& items, RDArgs* source)
{
    std::vector<IPTR> array(std::max<std::size_t>(items.size(), 1), untouched);
    RDArgs* args = ReadArgs(argTemplate, array.data(), source);
    if (args != nullptr) {
        used = Use(items, array);
    }
    FreeArgs(args);
}

} // namespace

HARMOREL_FUZZ_SEEDS(MakeSeeds);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string argTemplate = input.substr(0, split);
    const std::string line = split == std::string::npos ? std::string() : input.substr(split + 1);

    // The array holds one slot per item, as the template's owner makes it.
    std::vector<dos_internal::ArgItem> items;
    if (!dos_internal::ParseArgTemplate(argTemplate.c_str(), items)) {
        items.clear();
    }

    std::vector<char> buffer(line.begin(), line.end());
    RDArgs source;
    source.RDA_Source.CS_Buffer = buffer.empty() ? const_cast<char*>("") : buffer.data();
    source.RDA_Source.CS_Length = LONG(buffer.size());
    Parse(argTemplate.c_str(), items, &source);

    std::vector<std::string> words{"Harmorel"};
    for (std::size_t start = 0; start <= line.size();) {
        const std::size_t end = std::min(line.find('\n', start), line.size());
        words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    argv.push_back(nullptr);
    SetProgramArguments(int(words.size()), argv.data());
    Parse(argTemplate.c_str(), items, nullptr);
    SetProgramArguments(0, nullptr);
    return 0;
}

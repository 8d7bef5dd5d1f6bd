/*
 * Holds the program's arguments in one process-wide list guarded by a mutex: it is replaced whole
 * from argv and copied out on each read. It also splits a CSource command line into the same
 * ArgWord form. For ReadArgs, each word records whether it began with a quote and where its first
 * unquoted "=" lies.
 */
#include "argline.h"

#include <cstring>
#include <mutex>

namespace dos_internal {

namespace {

struct ProgramArguments {
    std::mutex mutex;
    std::vector<ArgWord> words;
};

ProgramArguments& Arguments()
{
    static ProgramArguments arguments;
    return arguments;
}

char Unescape(char c)
{
    switch (c) {
    case 'n':
    case 'N':
        return '\n';
    case 'e':
    case 'E':
        return '\x1b';
    default:
        return c;
    }
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

void SetArgWords(int argc, const char* const* argv)
{
    std::vector<ArgWord> words;
    // argv[0] is skipped, and so are null entries.
    for (int i = 1; argv != nullptr && i < argc; ++i) {
        if (argv[i] != nullptr) {
            ArgWord word;
            word.text = argv[i];
            // A program argument is never marked quoted; its "=" is the first one anywhere in the
            // text.
            word.equals = word.text.find('=');
            words.push_back(std::move(word));
        }
    }
    ProgramArguments& arguments = Arguments();
    std::lock_guard lock(arguments.mutex);
    // The list is built outside the lock and only moved in under it.
    arguments.words = std::move(words);
}

std::vector<ArgWord> ProgramArgWords()
{
    ProgramArguments& arguments = Arguments();
    std::lock_guard lock(arguments.mutex);
    // A copy is returned, so the caller reads it without holding the lock.
    return arguments.words;
}

std::vector<ArgWord> SplitCommandLine(const CSource& source)
{
    std::vector<ArgWord> words;
    const char* line = source.CS_Buffer;
    // A negative CS_Length means the buffer is zero-terminated.
    const std::size_t end =
        source.CS_Length >= 0 ? static_cast<std::size_t>(source.CS_Length) : std::strlen(line);
    // Splitting resumes at CS_CurChr; a negative value counts as the start.
    std::size_t at = source.CS_CurChr > 0 ? static_cast<std::size_t>(source.CS_CurChr) : 0;
    // The line ends at its new line, as a shell hands it over.
    while (at < end && line[at] != '\n' && line[at] != '\0') {
        if (IsBlank(line[at])) {
            ++at;
            continue;
        }
        ArgWord word;
        // Only a word whose first character is a quote counts as quoted, so a"b c" is an ordinary
        // word.
        word.quoted = line[at] == '"';
        bool inQuotes = false;
        for (; at < end && line[at] != '\n' && line[at] != '\0'; ++at) {
            const char c = line[at];
            if (c == '"') {
                inQuotes = !inQuotes;
            } else if (!inQuotes && IsBlank(c)) {
                break;
            } else if (inQuotes && c == '*' && at + 1 < end) {
                word.text += Unescape(line[++at]);
            } else {
                // Only the first "=" outside quotes is recorded, as an offset into the text built
                // so far.
                if (!inQuotes && c == '=' && word.equals == std::string::npos) {
                    word.equals = word.text.size();
                }
                word.text += c;
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

} // namespace dos_internal

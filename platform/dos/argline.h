// The words ReadArgs parses: the program's arguments, or a command line in a CSource.
#pragma once

#include <dos/dos.h>
#include <string>
#include <vector>

namespace dos_internal {

struct ArgWord {
    std::string text;
    bool quoted = false;                    // a quoted word is a value, never a keyword
    std::size_t equals = std::string::npos; // where an unquoted "=" splits KEY=value
};

void SetArgWords(int argc, const char* const* argv);
std::vector<ArgWord> ProgramArgWords();
// Splits an AmigaDOS command line at blanks; quotes hold blanks and lose themselves,
// and inside them "*" escapes: *" a quote, ** a star, *N a new line, *E an escape.
std::vector<ArgWord> SplitCommandLine(const CSource& source);

} // namespace dos_internal

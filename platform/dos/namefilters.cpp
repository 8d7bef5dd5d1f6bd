// The file requester's dialog takes name filters, not AmigaDOS patterns: the patterns
// the system uses ("#?", "#?.ext", "#?.(a|b|c)") translate, others are refused rather
// than shown with a filter that lists different files.
#include "dos_private.h"

#include <cstring>
#include <string>

namespace {

// An extension without anything a pattern or a name filter would read as special.
bool IsPlainExtension(const std::string& extension)
{
    return !extension.empty() && extension.find_first_of("#?()|~[]'%*/: \t") == std::string::npos;
}

bool Translate(const std::string& pattern, std::string& filters)
{
    if (pattern == "#?") {
        filters.assign(1, '*');
        return true;
    }
    if (pattern.compare(0, 3, "#?.") != 0) {
        return false;
    }
    const std::string rest = pattern.substr(3);
    if (IsPlainExtension(rest)) {
        filters = "*." + rest;
        return true;
    }
    if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')') {
        return false;
    }
    const std::string list = rest.substr(1, rest.size() - 2);
    filters.clear();
    for (std::size_t start = 0;;) {
        const std::size_t bar = list.find('|', start);
        const std::string extension = list.substr(start, bar - start);
        if (!IsPlainExtension(extension)) {
            return false;
        }
        filters += (filters.empty() ? "*." : " *.") + extension;
        if (bar == std::string::npos) {
            return true;
        }
        start = bar + 1;
    }
}

} // namespace

BOOL PatternToNameFilters(CONST_STRPTR amigaPattern, STRPTR out, ULONG size)
{
    return dos_internal::OrNoFreeStore(FALSE, [&]() -> BOOL {
        std::string filters;
        if (amigaPattern == nullptr || out == nullptr || !Translate(amigaPattern, filters) ||
            filters.size() >= size) {
            return FALSE;
        }
        std::memcpy(out, filters.c_str(), filters.size() + 1);
        return TRUE;
    });
}

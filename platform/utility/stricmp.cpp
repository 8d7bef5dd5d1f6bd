// Case-insensitive comparison. Only ASCII letters are folded: texts here are UTF-8,
// where folding single bytes above 127 as Latin-1 letters would damage characters.
#include <utility/utility.h>

ULONG ToLower(ULONG character)
{
    return (character >= 'A' && character <= 'Z') ? character + ('a' - 'A') : character;
}

namespace {

// NULL sorts before every text, and equals only NULL.
LONG CompareNoCase(CONST_STRPTR string1, CONST_STRPTR string2, LONG length)
{
    if (string1 == nullptr || string2 == nullptr) {
        return (string1 != nullptr) - (string2 != nullptr);
    }
    for (LONG i = 0; i < length; ++i) {
        const ULONG c1 = ToLower(static_cast<unsigned char>(string1[i]));
        const ULONG c2 = ToLower(static_cast<unsigned char>(string2[i]));
        if (c1 != c2 || c1 == 0) {
            return static_cast<LONG>(c1) - static_cast<LONG>(c2);
        }
    }
    return 0;
}

} // namespace

LONG Stricmp(CONST_STRPTR string1, CONST_STRPTR string2)
{
    return CompareNoCase(string1, string2, 0x7FFFFFFF);
}

LONG Strnicmp(CONST_STRPTR string1, CONST_STRPTR string2, LONG length)
{
    return length <= 0 ? 0 : CompareNoCase(string1, string2, length);
}

// charsets: the system character set and conversion of texts to UTF-8.
#pragma once

#include <exec/types.h>

constexpr ULONG MIBENUM_UTF_8 = 106;

// The system character set's MIBenum (from the locale), 0 when none is known.
// When `name` is given, the set's name is copied there (bounded by `size`).
ULONG GetSystemCharset(STRPTR name, ULONG size);
// The MIBenum of a character set name as the C library or IANA spells it ("UTF-8",
// "utf8", "ISO-8859-1", "ANSI_X3.4-1968", ...), 0 when unknown.
ULONG GetCharsetNumber(CONST_STRPTR name);
// Bytes the text takes once converted (without the terminator); -1 when it cannot be.
// `length` -1: a zero-terminated text.
LONG GetByteSize(CONST_STRPTR text, LONG length, ULONG sourceMib, ULONG targetMib);
// Converts into `dest` (size `destSize`, -1 for unlimited), zero-terminated; the bytes
// written without the terminator, or -1 when the text cannot be converted (dest is
// then left as it was).
LONG ConvertText(CONST_STRPTR text, LONG length, STRPTR dest, LONG destSize, ULONG sourceMib,
                 ULONG targetMib);

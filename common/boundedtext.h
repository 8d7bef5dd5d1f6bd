// Texts copied into blocks of a fixed size: never past the block, always ended, and
// never cut inside a UTF-8 character, so a cut text still shows as text.
#pragma once

#include <exec/types.h>

// Copies as much of `text` as fits `size` bytes with the terminator; NULL copies "".
// A block of size 0 is left alone.
void CopyBounded(STRPTR block, CONST_STRPTR text, ULONG size);

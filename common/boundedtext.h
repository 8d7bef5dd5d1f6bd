// Texts copied into blocks of a fixed size: never past the block, always ended, and
// never cut inside a UTF-8 character, so a cut text still shows as text.
#pragma once

#include <exec/types.h>

// Copies as much of `text` as fits `size` bytes with the terminator; NULL copies "".
// A block of size 0 is left alone.
void CopyBounded(STRPTR block, CONST_STRPTR text, ULONG size);

// Copies `text` whole when it fits `size` bytes with the terminator; otherwise its
// start, "..." and as much of its end as fits, so a long path still shows its drawer
// and the file's name.
void CopyShortened(STRPTR block, CONST_STRPTR text, ULONG size);

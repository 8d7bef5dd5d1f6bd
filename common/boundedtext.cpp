#include "boundedtext.h"

#include <cstring>

void CopyBounded(STRPTR block, CONST_STRPTR text, ULONG size)
{
    if (block == nullptr || size == 0) {
        return;
    }
    if (text == nullptr) {
        text = "";
    }
    std::size_t length = strnlen(text, size);
    if (length >= size) {
        length = size - 1;
        // Back off over the continuation bytes of a character that does not fit.
        const auto continues = [&](std::size_t at) {
            return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
        };
        while (length > 0 && continues(length)) {
            --length;
        }
    }
    std::memcpy(block, text, length);
    block[length] = '\0';
}

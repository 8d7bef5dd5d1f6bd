/*
 * CopyShortened builds on CopyBounded: it copies the start with CopyBounded, appends the marker,
 * then copies a tail whose first byte is moved forward past continuation bytes.
 */
#include "boundedtext.h"

#include <cstring>

namespace {

constexpr CONST_STRPTR kLeftOut = "...";
constexpr std::size_t kLeftOutLength = 3;

bool Continues(CONST_STRPTR text, std::size_t at)
{
    // A UTF-8 continuation byte has the bit pattern 10xxxxxx.
    return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

} // namespace

void CopyBounded(STRPTR block, CONST_STRPTR text, ULONG size)
{
    if (block == nullptr || size == 0) {
        return;
    }
    if (text == nullptr) {
        text = "";
    }
    // strnlen looks at no more than size bytes, so a longer text is not measured to its end.
    std::size_t length = strnlen(text, size);
    if (length >= size) {
        length = size - 1;
        // Back off over the continuation bytes of a character that does not fit.
        while (length > 0 && Continues(text, length)) {
            --length;
        }
    }
    std::memcpy(block, text, length);
    block[length] = '\0';
}

void CopyShortened(STRPTR block, CONST_STRPTR text, ULONG size)
{
    if (text == nullptr || size == 0 || std::strlen(text) < size) {
        CopyBounded(block, text, size);
        return;
    }
    // A third of the room for the start, the rest for the end.
    const std::size_t room = size - 1 - kLeftOutLength;
    const std::size_t start = room / 3;
    CopyBounded(block, text, static_cast<ULONG>(start + 1));
    const std::size_t kept = std::strlen(block);
    std::memcpy(block + kept, kLeftOut, kLeftOutLength);
    const std::size_t length = std::strlen(text);
    // When the start backed off a cut character, the end takes the bytes it freed.
    std::size_t from = length - (room - kept);
    while (from < length && Continues(text, from)) {
        ++from;
    }
    std::memcpy(block + kept + kLeftOutLength, text + from, length - from + 1);
}

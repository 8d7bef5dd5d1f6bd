/*
 * Delivers the caller's buffer from port 0 by copying into each pull; position_ counts bytes
 * delivered and Rewind sets it back to 0, while View hands out the whole buffer without copying.
 */
#include <cstring>
#include <new>
#include <reggae/memorystream.h>
#include <utility/utility.h>

bool MemoryStream::GetPortAttr(ULONG port, IPTR attr, IPTR storage)
{
    return port == 0 && attr == RGA_StreamSize && StoreUQUAD(storage, length_);
}

ULONG MemoryStream::Pull(ULONG port, UBYTE* buffer, ULONG length)
{
    if (port != 0 || position_ >= length_) {
        return 0;
    }
    const UQUAD left = length_ - position_;
    // Gives what is left, up to the request: 10 bytes left and 4096 asked gives 10, and the next
    // pull gives 0.
    const ULONG count = left < length ? ULONG(left) : length;
    std::memcpy(buffer, data_ + position_, count);
    position_ += count;
    return count;
}

bool MemoryStream::Position(ULONG port, UQUAD* position)
{
    if (port != 0) {
        return false;
    }
    *position = position_;
    return true;
}

bool MemoryStream::View(ULONG port, PcmView& view)
{
    if (port != 0) {
        return false;
    }
    view.data = data_;
    view.bytes = length_;
    return true;
}

MediaNode* MakeMemoryStream(TagItem* tags, LONG* error)
{
    const auto* data = reinterpret_cast<const UBYTE*>(GetTagData(RGA_MemoryAddress, 0, tags));
    const auto* length = reinterpret_cast<const UQUAD*>(GetTagData(RGA_MemoryLength, 0, tags));
    // The length tag is required; the data address may be NULL only with a length of 0.
    if (!length || (!data && *length > 0)) {
        *error = RGERR_MISSING_ARGUMENT;
        return nullptr;
    }
    auto* node = new (std::nothrow) MemoryStream(data, *length);
    if (!node) {
        *error = RGERR_NO_MEMORY;
    }
    return node;
}

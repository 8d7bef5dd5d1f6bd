// multimedia.class's functions.
#include <exec/exec.h>
#include <reggae/mediaclasses.h>
#include <reggae/pcmencoder.h>

ULONG ReggaeConnect(Object* source, ULONG sourcePort, Object* destination, ULONG destinationPort,
                    TagItem*)
{
    MediaNode* from = NodeOf(source);
    MediaNode* to = NodeOf(destination);
    return from && to && to->ConnectFrom(from, sourcePort, destinationPort) ? 1 : 0;
}

Object* ReggaeNewDecoderA(TagItem* tags)
{
    return NewMediaObject(MediaKind::Decoder, tags);
}

namespace {

// Before every buffer: its size, for giving it back. 16 bytes keep the buffer's
// alignment.
struct BufferHeader {
    UQUAD size;
    UQUAD reserved;
};

} // namespace

// A decoded file is pulled into its buffer at once, on several threads for an MP3: as
// one of exec's large buffers it fills in huge pages.
APTR ReggaeAllocBuffer(ULONG size)
{
    const UQUAD total = sizeof(BufferHeader) + UQUAD{size > 0 ? size : 1};
    auto* header = static_cast<BufferHeader*>(AllocLarge(total));
    if (header == nullptr) {
        return nullptr;
    }
    header->size = total;
    return header + 1;
}

void ReggaeFreeBuffer(APTR buffer)
{
    if (buffer != nullptr) {
        BufferHeader* header = static_cast<BufferHeader*>(buffer) - 1;
        FreeLarge(header, header->size);
    }
}

Object* ReggaeEncoderFromGuide(CONST_STRPTR guide, Object* source, ULONG sourcePort, TagItem* tags)
{
    return NewEncoder(ContainerOfGuide(guide), source, sourcePort, tags);
}

CONST_STRPTR ReggaeErrorText(LONG code)
{
    switch (code) {
    case RGERR_NONE:
        return "No error";
    case RGERR_NO_MEMORY:
        return "Not enough memory";
    case RGERR_MISSING_ARGUMENT:
        return "A required argument is missing";
    case RGERR_CANNOT_OPEN:
        return "The file cannot be opened";
    case RGERR_UNKNOWN_FORMAT:
        return "Unknown or unsupported data format";
    case RGERR_DAMAGED_DATA:
        return "The data is damaged or incomplete";
    case RGERR_TOO_LARGE:
        return "The decoded data would be larger than 4 GB";
    case RGERR_NO_DATA:
        return "The stream holds no data";
    case RGERR_UNSUPPORTED_AUDIO:
        return "Unsupported audio format";
    case RGERR_CANNOT_WRITE:
        return "The file cannot be written";
    case RGERR_NOT_CONNECTED:
        return "The objects cannot be connected";
    default:
        return "Unknown error";
    }
}

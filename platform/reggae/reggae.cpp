// multimedia.class's functions.
#include <cstdlib>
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

APTR ReggaeAllocBuffer(ULONG size)
{
    return std::calloc(size > 0 ? size : 1, 1);
}

void ReggaeFreeBuffer(APTR buffer)
{
    std::free(buffer);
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

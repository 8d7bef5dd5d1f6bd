/*
 * Turns a guide text into a container name and builds a PcmEncoder for it, which passes its
 * source's sound through unchanged. KnownContainer matches the guide names without regard to case,
 * so both "WAV" and "WAVE" give "WAVE". ContainerOfGuide and MakePcmEncoder both check names
 * through it. NewEncoder makes the encoder from the container's name and then connects it behind
 * the source's port. The encoder counts the bytes it delivers, which Position reports and Rewind
 * sets back to zero.
 */
#include <cstring>
#include <new>
#include <reggae/mediaclasses.h>
#include <reggae/pcmencoder.h>
#include <utility/utility.h>

namespace {

// The containers made, by the names a guide may use for them.
struct Container {
    CONST_STRPTR guideName;
    CONST_STRPTR name;
};
constexpr Container kContainers[] = {{"AIFF", "AIFF"}, {"WAVE", "WAVE"}, {"WAV", "WAVE"}};

CONST_STRPTR KnownContainer(CONST_STRPTR word, std::size_t length)
{
    for (const Container& c : kContainers) {
        // The length check comes first because `word` is not NUL-terminated and Strnicmp compares
        // only `length` characters: without it "WA" would match "WAVE".
        if (std::strlen(c.guideName) == length && Strnicmp(word, c.guideName, LONG(length)) == 0) {
            return c.name;
        }
    }
    return nullptr;
}

} // namespace

CONST_STRPTR ContainerOfGuide(CONST_STRPTR guide)
{
    if (!guide) {
        return nullptr;
    }
    CONST_STRPTR container = nullptr;
    bool first = true;
    // Words are split on spaces and tabs. For example, "wav  bits=16" gives "WAVE" and "AIFF
    // BITS=24" gives NULL. An empty or all-blank guide never sets `container`, so it gives NULL.
    for (CONST_STRPTR p = guide; *p;) {
        if (*p == ' ' || *p == '\t') {
            ++p;
            continue;
        }
        CONST_STRPTR word = p;
        while (*p && *p != ' ' && *p != '\t') {
            ++p;
        }
        const std::size_t length = std::size_t(p - word);
        if (first) {
            container = KnownContainer(word, length);
            if (!container) {
                return nullptr;
            }
            first = false;
        } else if (!(length == 7 && Strnicmp(word, "BITS=16", 7) == 0)) {
            return nullptr; // 16 bits is the one sample width written
        }
    }
    return container;
}

bool PcmEncoder::GetPortAttr(ULONG port, IPTR attr, IPTR storage)
{
    if (port != 1) {
        return false;
    }
    switch (attr) {
    case RGA_FormatName:
        return StoreText(storage, container_);
    case RGA_Bits:
        return StoreULONG(storage, 16);
    case RGA_PortFormat:
        return StoreULONG(storage, ULONG(RGF_AudioInt16));
    case RGA_Channels:
    case RGA_Rate:
        // Channels and rate are whatever the source behind port 0 reports.
        return SourceAttr(0, attr, storage);
    default:
        return false;
    }
}

ULONG PcmEncoder::Pull(ULONG port, UBYTE* buffer, ULONG length)
{
    if (port != 1) {
        return 0;
    }
    // The bytes pass through as they are. `delivered_` counts bytes, the unit Position reports.
    const ULONG got = PullSource(0, buffer, length);
    delivered_ += got;
    return got;
}

bool PcmEncoder::Position(ULONG port, UQUAD* position)
{
    if (port != 1) {
        return false;
    }
    *position = delivered_;
    return true;
}

void PcmEncoder::Rewind(ULONG port)
{
    if (port == 1) {
        RewindSource(0);
        delivered_ = 0;
    }
}

MediaNode* MakePcmEncoder(TagItem* tags, LONG* error)
{
    const auto* name = reinterpret_cast<CONST_STRPTR>(GetTagData(RGA_FormatName, 0, tags));
    // The whole string is matched, so a guide with options such as "AIFF BITS=16" is unknown here.
    CONST_STRPTR container = name ? KnownContainer(name, std::strlen(name)) : nullptr;
    if (!container) {
        *error = RGERR_UNKNOWN_FORMAT;
        return nullptr;
    }
    auto* node = new (std::nothrow) PcmEncoder(container);
    if (!node) {
        *error = RGERR_NO_MEMORY;
    }
    return node;
}

Object* NewEncoder(CONST_STRPTR container, Object* source, ULONG sourcePort, TagItem* tags)
{
    if (!container) {
        SetErrorSlot(tags, RGERR_UNKNOWN_FORMAT);
        return nullptr;
    }
    // The format name comes first. TAG_MORE then chains the caller's tags, or TAG_DONE ends the
    // list when there are none.
    TagItem encoderTags[] = {{RGA_FormatName, IPTR(container)},
                             {tags ? TAG_MORE : TAG_DONE, IPTR(tags)}};
    Object* encoder = NewMediaObject(MediaKind::Encoder, encoderTags);
    // An encoder that cannot be connected is disposed, so the caller never holds one that has no
    // source.
    if (encoder && !ReggaeConnect(source, sourcePort, encoder, 0, nullptr)) {
        DisposeObject(encoder);
        SetErrorSlot(tags, RGERR_NOT_CONNECTED);
        return nullptr;
    }
    return encoder;
}

// memory.stream: the caller's bytes, delivered from port 0 in place.
#pragma once

#include <reggae/medianode.h>

// Keeps only a pointer to the caller's bytes, so they must outlive the node.
class MemoryStream : public MediaNode {
public:
    MemoryStream(const UBYTE* data, UQUAD length) : data_(data), length_(length) {}

    bool IsOutput(ULONG port) const override { return port == 0; }
    bool GetPortAttr(ULONG port, IPTR attr, IPTR storage) override;
    ULONG Pull(ULONG port, UBYTE* buffer, ULONG length) override;
    bool Position(ULONG port, UQUAD* position) override;
    bool View(ULONG port, PcmView& view) override;
    // ConnectFrom calls this, so each new consumer starts at the first byte.
    void Rewind(ULONG port) override { position_ = 0; }

private:
    const UBYTE* data_;
    UQUAD length_;
    // Bytes delivered since creation or the last Rewind; never more than length_.
    UQUAD position_ = 0;
};

MediaNode* MakeMemoryStream(TagItem* tags, LONG* error);

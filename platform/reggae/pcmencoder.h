// The encoder for PCM files: stands behind a source port and delivers its 16-bit
// sound from port 1, named with the container a file.output writes it in ("AIFF" or
// "WAVE", its RGA_FormatName).
#pragma once

#include <reggae/medianode.h>

class PcmEncoder : public MediaNode {
public:
    explicit PcmEncoder(CONST_STRPTR container) : container_(container) {}

    bool IsInput(ULONG port) const override { return port == 0; }
    bool IsOutput(ULONG port) const override { return port == 1; }
    bool GetPortAttr(ULONG port, IPTR attr, IPTR storage) override;
    ULONG Pull(ULONG port, UBYTE* buffer, ULONG length) override;
    bool Position(ULONG port, UQUAD* position) override;
    void Rewind(ULONG port) override;

private:
    CONST_STRPTR container_;
    UQUAD delivered_ = 0;
};

// The container a guide such as "AIFF BITS=16" asks for ("AIFF" or "WAVE"), or NULL
// when it asks for anything this encoder does not make.
CONST_STRPTR ContainerOfGuide(CONST_STRPTR guide);

// An encoder for `container` connected behind the source's port; NULL (with the
// code in the tags' error slot) when the container is NULL or the port refuses.
Object* NewEncoder(CONST_STRPTR container, Object* source, ULONG sourcePort, TagItem* tags);

// Creation takes RGA_FormatName, the container.
MediaNode* MakePcmEncoder(TagItem* tags, LONG* error);

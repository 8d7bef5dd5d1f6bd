// rawaudio.filter: describes the raw PCM of its source (port 0) and delivers it
// from port 1 as 16-bit PCM at its volume, or as it lies in memory to an output
// that plays it in place.
#pragma once

#include <reggae/medianode.h>

class RawAudioFilter : public MediaNode {
public:
    RawAudioFilter(ULONG channels, ULONG rate, ULONG bits, ULONG volume)
        : channels_(channels), rate_(rate), bits_(bits), volume_(volume)
    {
    }

    bool IsInput(ULONG port) const override { return port == 0; }
    bool IsOutput(ULONG port) const override { return port == 1; }
    bool GetPortAttr(ULONG port, IPTR attr, IPTR storage) override;
    bool SetPortAttr(ULONG port, IPTR attr, IPTR value) override;
    ULONG Pull(ULONG port, UBYTE* buffer, ULONG length) override;
    bool Position(ULONG port, UQUAD* position) override;
    bool View(ULONG port, PcmView& view) override;
    void Rewind(ULONG port) override;

private:
    ULONG channels_;
    ULONG rate_;
    ULONG bits_;
    ULONG volume_; // 16.16
    UQUAD delivered_ = 0;
};

MediaNode* MakeRawAudioFilter(TagItem* tags, LONG* error);

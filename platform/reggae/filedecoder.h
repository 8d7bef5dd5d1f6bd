// The decoder of a sound file (WAV, AIFF, AIFF-C, MP3). Port 0 delivers the whole
// file as 16-bit signed big-endian PCM, decoded as it is pulled, straight into the
// puller's buffer: the decoder keeps no copy of the sound.
#pragma once

#include <memory>
#include <reggae/medianode.h>
#include <reggae/pcmsource.h>
#include <vector>

class FileDecoder : public MediaNode {
public:
    ~FileDecoder() override;

    // NULL with an RGERR_* code in *error.
    static FileDecoder* Open(const char* linuxPath, LONG* error);

    bool IsOutput(ULONG port) const override { return port == 0; }
    bool GetPortAttr(ULONG port, IPTR attr, IPTR storage) override;
    ULONG Pull(ULONG port, UBYTE* buffer, ULONG length) override;
    bool Position(ULONG port, UQUAD* position) override;

private:
    FileDecoder() = default;
    LONG Decode(const char* linuxPath);

    int fd_ = -1;
    std::unique_ptr<PcmSource> source_;
    UQUAD fileSize_ = 0;
    // The bytes delivered so far, and the end of a frame a pull cut in two.
    UQUAD position_ = 0;
    std::vector<UBYTE> carry_;
    ULONG carryUsed_ = 0;
};

MediaNode* MakeFileDecoder(TagItem* tags, LONG* error);

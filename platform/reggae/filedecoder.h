// The decoder of a sound file (WAV, AIFF, AIFF-C, MP3) read through libsndfile. Port 0
// delivers the whole file as 16-bit signed big-endian PCM. WAV and AIFF are decoded
// as they are pulled; MP3 is decoded whole when the decoder is made, since only that
// gives its exact length.
#pragma once

#include <cstdint>
#include <reggae/medianode.h>
#include <string>
#include <vector>

struct sf_private_tag;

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
    LONG DecodeWhole();
    // Up to `frames` frames as host-order samples; fewer at the end.
    ULONG ReadFrames(std::int16_t* out, ULONG frames);

    sf_private_tag* file_ = nullptr;
    CONST_STRPTR formatName_ = "";
    ULONG channels_ = 0;
    ULONG rate_ = 0;
    UQUAD frames_ = 0;
    UQUAD fileSize_ = 0;
    std::vector<std::int16_t> whole_;   // MP3: every sample, decoded at the start
    UQUAD wholeRead_ = 0;               // frames of whole_ already delivered
    std::vector<float> scratch_;        // one read of the library
    std::vector<std::int16_t> samples_; // one read, converted
    // The bytes delivered so far, and the end of a frame a pull cut in two.
    UQUAD position_ = 0;
    std::vector<UBYTE> carry_;
    ULONG carryUsed_ = 0;
};

MediaNode* MakeFileDecoder(TagItem* tags, LONG* error);

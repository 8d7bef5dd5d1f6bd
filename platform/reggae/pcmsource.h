// Where a file decoder's samples come from: a library that reads one file format
// family, delivering whole frames as 16-bit signed big-endian interleaved PCM straight
// into the buffer it is given.
#pragma once

#include <cstddef>
#include <exec/types.h>
#include <memory>

class PcmSource {
public:
    virtual ~PcmSource() = default;

    // Up to `frames` frames into `out` (any alignment); fewer only at the end of the
    // data or at an error that ends it; 0 at the end.
    virtual ULONG ReadFrames(UBYTE* out, ULONG frames) = 0;

    ULONG channels = 0;
    ULONG rate = 0;
    UQUAD frames = 0; // exact, as the source will deliver them
    CONST_STRPTR formatName = "";
};

// The two bytes of each 16-bit sample change places, in place.
void SwapBytes16(UBYTE* samples, std::size_t count);
// Host-order samples to big-endian ones, in place.
void SwapToBigEndian(UBYTE* samples, std::size_t count);
// `count` bytes of the file at `at`, read on where a signal cut a read short; false
// when they are not all there.
bool ReadFileAt(int fd, UBYTE* to, std::size_t count, UQUAD at);

// Whether a file libsndfile does not read may be an MP3.
enum class Mp3Chance {
    None,   // libsndfile read it, or knows it as another format
    Sure,   // libsndfile calls it MPEG layer III
    Unknown // libsndfile does not know it at all
};

// libsndfile: WAV, AIFF, AIFF-C (every sample format it reads). `fd` stays the
// caller's. NULL with an RGERR_* code in *error; RGERR_UNKNOWN_FORMAT also for files
// it knows but leaves to others. *mp3 tells whether OpenMp3 may read the file.
std::unique_ptr<PcmSource> OpenSndfile(int fd, LONG* error, Mp3Chance* mp3);

// libmpg123: MP3, its length counted exactly before the first pull (gapless, with or
// without a header that tells it); RGERR_UNKNOWN_FORMAT for a file whose frames do
// not follow each other as an MP3's do (mp3frames.h). `fd` stays the caller's.
std::unique_ptr<PcmSource> OpenMp3(int fd, LONG* error);

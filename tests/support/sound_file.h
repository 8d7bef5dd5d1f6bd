// Sound files made on the spot with libsndfile, for the tests that load or compare them.
#pragma once

#include <cstdint>
#include <exec/types.h>
#include <sndfile.h>
#include <string>
#include <vector>

namespace testsupport {

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// Writes host-order samples (interleaved) as a sound file of libsndfile's `format`; a
// float file holds samples of full scale 1.0, as every other writer makes them. When the
// file cannot be written whole the test fails, naming the file and libsndfile's reason,
// and the answer is false. A `channelMap` (libsndfile's SF_CHANNEL_MAP_*, one a channel)
// says where each channel stands: a WAVEX file keeps it as its channel mask.
bool WriteSoundFile(const std::string& path, const std::vector<std::int16_t>& samples, int rate,
                    int channels, int format = kWav16, const std::vector<int>& channelMap = {});
// The same for 16-bit big-endian PCM, as the studio holds it.
bool WritePcmFile(const std::string& path, const std::vector<UBYTE>& pcm, int rate, int channels,
                  int format = kWav16);

} // namespace testsupport

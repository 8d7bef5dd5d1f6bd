// 16-bit PCM as the studio holds it (signed big-endian) and as the host and libsndfile
// take it (host order).
#pragma once

#include <cstddef>
#include <cstdint>
#include <exec/types.h>
#include <vector>

namespace testsupport {

inline std::int16_t BigEndian16(const UBYTE* p)
{
    return static_cast<std::int16_t>((p[0] << 8) | p[1]);
}

inline void PutBigEndian16(UBYTE* p, std::int16_t sample)
{
    const auto bits = static_cast<std::uint16_t>(sample);
    p[0] = static_cast<UBYTE>(bits >> 8);
    p[1] = static_cast<UBYTE>(bits & 0xFF);
}

// `bytes` of big-endian PCM as host-order samples (an odd last byte is left out).
std::vector<std::int16_t> HostSamples(const UBYTE* pcm, std::size_t bytes);
std::vector<std::int16_t> HostSamples(const std::vector<UBYTE>& pcm);
// Host-order samples as big-endian PCM.
std::vector<UBYTE> BigEndianPcm(const std::vector<std::int16_t>& samples);

} // namespace testsupport

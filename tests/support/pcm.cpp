/*
 * Converts between signed big-endian 16-bit PCM bytes and host-order samples, in both directions,
 * through the byte helpers declared in pcm.h.
 */
#include "pcm.h"

namespace testsupport {

std::vector<std::int16_t> HostSamples(const UBYTE* pcm, std::size_t bytes)
{
    // bytes / 2 rounds down, so an odd trailing byte is never read: 5 bytes give 2 samples.
    std::vector<std::int16_t> samples(bytes / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = BigEndian16(pcm + 2 * i);
    }
    return samples;
}

std::vector<std::int16_t> HostSamples(const std::vector<UBYTE>& pcm)
{
    return HostSamples(pcm.data(), pcm.size());
}

std::vector<UBYTE> BigEndianPcm(const std::vector<std::int16_t>& samples)
{
    std::vector<UBYTE> pcm(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        PutBigEndian16(&pcm[2 * i], samples[i]);
    }
    return pcm;
}

} // namespace testsupport

// Shared sound buffers: the record and its bytes in one block apart from any pool, so
// the last holder may free it whenever it lets go. A large one comes straight from
// the system (exec's AllocLarge): its owner fills it at once, a joined track of
// minutes, and in huge pages that costs a fraction of the page faults.
#include "sharedpcm.h"

#include <cstdlib>
#include <exec/exec.h>
#include <new>

namespace {

constexpr std::size_t kHeaderSize = (sizeof(SharedPcm) + 15) / 16 * 16;
// From here on a block is large: its last huge page, partly used, adds a quarter at
// most.
constexpr std::size_t kLargeBytes = std::size_t{8} << 20;

} // namespace

SharedPcm* SharedPcmNew(ULONG length)
{
    if (length == 0) {
        return nullptr;
    }
    const std::size_t size = kHeaderSize + length;
    const bool large = size >= kLargeBytes;
    void* block = large ? AllocLarge(size) : std::calloc(1, size);
    if (block == nullptr) {
        return nullptr;
    }
    auto* pcm = new (block) SharedPcm;
    pcm->holders.store(1);
    pcm->length = length;
    pcm->data = static_cast<UBYTE*>(block) + kHeaderSize;
    pcm->large = large ? size : 0;
    return pcm;
}

void SharedPcmHold(SharedPcm* pcm)
{
    if (pcm != nullptr) {
        pcm->holders.fetch_add(1);
    }
}

void SharedPcmRelease(SharedPcm* pcm)
{
    if (pcm == nullptr || pcm->holders.fetch_sub(1) != 1) {
        return;
    }
    const UQUAD large = pcm->large;
    pcm->~SharedPcm();
    if (large != 0) {
        FreeLarge(pcm, large);
    } else {
        std::free(pcm);
    }
}

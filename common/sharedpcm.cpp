// Shared sound buffers: the record and its bytes in one block of the C heap, apart
// from any pool, so the last holder may free it whenever it lets go.
#include "sharedpcm.h"

#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kHeaderSize = (sizeof(SharedPcm) + 15) / 16 * 16;

} // namespace

SharedPcm* SharedPcmNew(ULONG length)
{
    if (length == 0) {
        return nullptr;
    }
    void* block = std::calloc(1, kHeaderSize + length);
    if (block == nullptr) {
        return nullptr;
    }
    auto* pcm = new (block) SharedPcm;
    pcm->holders.store(1);
    pcm->length = length;
    pcm->data = static_cast<UBYTE*>(block) + kHeaderSize;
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
    pcm->~SharedPcm();
    std::free(pcm);
}

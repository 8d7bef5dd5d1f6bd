// Shared sound buffers: the record and its bytes in one block apart from any pool, so
// the last holder may free it whenever it lets go. The block is one of exec's large
// buffers: its owner fills it at once (a joined track of minutes), and in huge pages
// that costs a fraction of the page faults.
#include "sharedpcm.h"

#include <exec/exec.h>
#include <new>

namespace {

constexpr std::size_t kHeaderSize = (sizeof(SharedPcm) + 15) / 16 * 16;

} // namespace

SharedPcm* SharedPcmNew(ULONG length)
{
    if (length == 0) {
        return nullptr;
    }
    const UQUAD size = kHeaderSize + UQUAD{length};
    void* block = AllocLarge(size);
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
    const UQUAD size = kHeaderSize + UQUAD{pcm->length};
    pcm->~SharedPcm();
    FreeLarge(pcm, size);
}

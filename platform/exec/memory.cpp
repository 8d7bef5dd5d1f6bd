// Memory pools and AllocVec. A pool is a list of blocks taken from the C heap as
// they are asked for: puddle and threshold sizes only tell the platform how to
// group small blocks, which the C heap does well enough on its own.
#include "exec_private.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>
#include <sys/mman.h>

namespace {

struct Pool;

// Precedes every pooled block; 32 bytes, so the caller's memory keeps the heap's
// 16-byte alignment.
struct BlockHeader {
    BlockHeader* prev;
    BlockHeader* next;
    Pool* pool; // NULL once freed: a second free of the block is ignored
    std::size_t size;
};
static_assert(sizeof(BlockHeader) % alignof(std::max_align_t) == 0);

struct Pool {
    // Pools serve one task at a time; the lock only keeps a stray second user safe.
    std::mutex lock;
    ULONG requirements = 0;
    BlockHeader* blocks = nullptr;
};

struct VecHeader {
    std::size_t size;
    std::size_t magic;
};
static_assert(sizeof(VecHeader) % alignof(std::max_align_t) == 0);
constexpr std::size_t kVecMagic = 0x48524C56; // "HRLV"

// From this size on a pool's block is taken as a large buffer (AllocLarge).
constexpr std::size_t kLargeBlock = std::size_t{2} << 20;

std::atomic<std::size_t> pooledBlocks{0};
std::atomic<std::size_t> livePools{0};
// Pool blocks of this size or more are refused (tests); 0: none is.
std::atomic<std::size_t> refusedFrom{0};

// NULL when the heap refuses, as the platform answers; never throws.
void* TakeMemory(std::size_t size, ULONG requirements)
{
    return (requirements & MEMF_CLEAR) != 0 ? std::calloc(1, size) : std::malloc(size);
}

// A pool's block: a large one (a clip's sound) as exec's large buffers, in huge pages.
BlockHeader* TakeBlock(std::size_t size, ULONG requirements)
{
    const std::size_t total = sizeof(BlockHeader) + size;
    return static_cast<BlockHeader*>(total >= kLargeBlock ? AllocLarge(total)
                                                          : TakeMemory(total, requirements));
}

void GiveBlock(BlockHeader* block)
{
    FreeLarge(block, sizeof(BlockHeader) + block->size);
}

BlockHeader* HeaderOf(APTR memory)
{
    return reinterpret_cast<BlockHeader*>(static_cast<char*>(memory) - sizeof(BlockHeader));
}

// Detaches every block of the pool and gives it back to the heap, oldest first. The
// newest blocks usually sit at the top of the heap: freed first, each one would grow
// the heap's free top past its trim threshold and cost a system call to shrink it, a
// thousand calls for a thousand blocks. Oldest first, the freed blocks merge below
// the top and the heap shrinks once, when the last one joins it.
void FreeAllBlocks(Pool* pool)
{
    BlockHeader* block;
    {
        std::lock_guard guard(pool->lock);
        block = pool->blocks;
        pool->blocks = nullptr;
    }
    while (block != nullptr && block->next != nullptr) {
        block = block->next;
    }
    while (block != nullptr) {
        BlockHeader* newer = block->prev;
        block->pool = nullptr;
        GiveBlock(block);
        pooledBlocks.fetch_sub(1, std::memory_order_relaxed);
        block = newer;
    }
}

} // namespace

APTR CreatePool(ULONG requirements, ULONG puddleSize, ULONG threshSize)
{
    auto* pool = new (std::nothrow) Pool;
    if (pool != nullptr) {
        pool->requirements = requirements;
        livePools.fetch_add(1, std::memory_order_relaxed);
    }
    return pool;
}

void DeletePool(APTR pool)
{
    if (pool == nullptr) {
        return;
    }
    FreeAllBlocks(static_cast<Pool*>(pool));
    delete static_cast<Pool*>(pool);
    livePools.fetch_sub(1, std::memory_order_relaxed);
}

void FlushPool(APTR pool)
{
    if (pool != nullptr) {
        FreeAllBlocks(static_cast<Pool*>(pool));
    }
}

APTR AllocPooled(APTR poolHandle, ULONG size)
{
    if (poolHandle == nullptr || size == 0) {
        return nullptr;
    }
    const std::size_t refused = refusedFrom.load(std::memory_order_relaxed);
    if (refused != 0 && size >= refused) {
        return nullptr;
    }
    auto* pool = static_cast<Pool*>(poolHandle);
    BlockHeader* block = TakeBlock(size, pool->requirements);
    if (block == nullptr) {
        return nullptr;
    }
    block->prev = nullptr;
    block->pool = pool;
    block->size = size;
    {
        std::lock_guard guard(pool->lock);
        block->next = pool->blocks;
        if (pool->blocks != nullptr) {
            pool->blocks->prev = block;
        }
        pool->blocks = block;
    }
    pooledBlocks.fetch_add(1, std::memory_order_relaxed);
    return block + 1;
}

void FreePooled(APTR poolHandle, APTR memory, ULONG size)
{
    if (poolHandle == nullptr || memory == nullptr) {
        return;
    }
    auto* pool = static_cast<Pool*>(poolHandle);
    BlockHeader* block = HeaderOf(memory);
    {
        std::lock_guard guard(pool->lock);
        if (block->pool != pool) {
            return; // not a live block of this pool
        }
        (block->prev != nullptr ? block->prev->next : pool->blocks) = block->next;
        if (block->next != nullptr) {
            block->next->prev = block->prev;
        }
        block->pool = nullptr;
    }
    GiveBlock(block);
    pooledBlocks.fetch_sub(1, std::memory_order_relaxed);
}

// Every pooled block knows its size here, so the Vec forms are the plain ones.
APTR AllocVecPooled(APTR pool, ULONG size)
{
    return AllocPooled(pool, size);
}

void FreeVecPooled(APTR pool, APTR memory)
{
    FreePooled(pool, memory, 0);
}

APTR AllocVec(ULONG size, ULONG requirements)
{
    if (size == 0) {
        return nullptr;
    }
    auto* header = static_cast<VecHeader*>(TakeMemory(sizeof(VecHeader) + size, requirements));
    if (header == nullptr) {
        return nullptr;
    }
    header->size = size;
    header->magic = kVecMagic;
    return header + 1;
}

void FreeVec(APTR memory)
{
    if (memory == nullptr) {
        return;
    }
    VecHeader* header = static_cast<VecHeader*>(memory) - 1;
    if (header->magic != kVecMagic) {
        return; // not from AllocVec, or freed before
    }
    header->magic = 0;
    std::free(header);
}

namespace {

// From a huge page on, a buffer comes straight from the system, its start on a huge
// page's boundary, so that the system can give it huge pages from its first byte;
// its end keeps small pages, so that it takes no more memory than it uses. Under
// AddressSanitizer every buffer comes from the C heap, where the checks see it.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kSmallPage = 4096;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSystemLarge = false;
#else
constexpr bool kSystemLarge = true;
#endif

bool IsLarge(UQUAD size)
{
    return kSystemLarge && size >= kHugePage;
}

std::size_t LargeSpan(UQUAD size)
{
    return static_cast<std::size_t>((size + kSmallPage - 1) / kSmallPage * kSmallPage);
}

} // namespace

APTR AllocLarge(UQUAD size)
{
    if (size == 0 || size > std::numeric_limits<std::size_t>::max() / 2) {
        return nullptr;
    }
    if (!IsLarge(size)) {
        return std::calloc(1, static_cast<std::size_t>(size));
    }
    const std::size_t span = LargeSpan(size);
    // A huge page more than needed, to find the boundary in; the rest goes back.
    void* mapped =
        mmap(nullptr, span + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    const auto from = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (from + kHugePage - 1) / kHugePage * kHugePage;
    if (start > from) {
        munmap(mapped, start - from);
    }
    if (from + kHugePage > start) {
        munmap(reinterpret_cast<void*>(start + span), from + kHugePage - start);
    }
    // Only a wish: without transparent huge pages the buffer has small ones.
    madvise(reinterpret_cast<void*>(start), span, MADV_HUGEPAGE);
    return reinterpret_cast<APTR>(start);
}

void FreeLarge(APTR memory, UQUAD size)
{
    if (memory == nullptr || size == 0) {
        return;
    }
    if (IsLarge(size)) {
        munmap(memory, LargeSpan(size));
    } else {
        std::free(memory);
    }
}

std::size_t ExecPooledBlocksInUse()
{
    return pooledBlocks.load(std::memory_order_relaxed);
}

std::size_t ExecPoolsInUse()
{
    return livePools.load(std::memory_order_relaxed);
}

void ExecRefusePooledFrom(std::size_t size)
{
    refusedFrom.store(size, std::memory_order_relaxed);
}

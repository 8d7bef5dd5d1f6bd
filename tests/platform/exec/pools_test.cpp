/*
 * Tests memory pools (CreatePool, AllocPooled, FreePooled, the Vec variants, FlushPool,
 * DeletePool) and AllocVec, counting live pooled blocks with ExecPooledBlocksInUse. The fixture
 * records the count before creating a MEMF_CLEAR pool, and TearDown checks that DeletePool brings
 * the count back, so each test's leftover blocks are checked as well. The cases cover the clearing
 * of reused memory, alignment, frees of foreign or null blocks, two threads sharing a pool, and
 * NULL returned when the heap refuses.
 */
#include "partner_task.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <vector>

namespace {

// Checks each byte in turn, and is true for size 0.
bool AllZero(const void* memory, std::size_t size)
{
    const auto* bytes = static_cast<const UBYTE*>(memory);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

// The object skeleton's pool: MEMF_CLEAR with sizes far larger than any block.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        before = ExecPooledBlocksInUse();
        pool = CreatePool(MEMF_CLEAR, 100000000, 50000000);
        ASSERT_NE(pool, nullptr);
    }
    void TearDown() override
    {
        DeletePool(pool);
        EXPECT_EQ(ExecPooledBlocksInUse(), before) << "DeletePool left blocks behind";
    }

    std::size_t before = 0;
    APTR pool = nullptr;
};

TEST_F(PoolTest, BlocksStartClearedEvenWhereMemoryWasUsedBefore)
{
    const ULONG sizes[] = {1, 100, 4096, 17640, 1000000, 3000000};
    for (ULONG size : sizes) {
        // A freed, dirtied block is what the heap hands out next.
        APTR dirty = AllocPooled(pool, size);
        ASSERT_NE(dirty, nullptr) << size;
        // Every byte is marked with 0xA5, so any byte the pool fails to clear on reuse shows up.
        std::memset(dirty, 0xA5, size);
        FreePooled(pool, dirty, size);
        APTR block = AllocPooled(pool, size);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_TRUE(AllZero(block, size)) << size;
        // The block must also be aligned for any scalar type.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0U) << size;
    }
}

TEST_F(PoolTest, DeletePoolFreesEveryBlock)
{
    // Sizes 8, 16, and so on up to 1592 give 199 blocks, and the AllocVecPooled block below makes
    // the 200 counted.
    for (ULONG size = 8; size < 8 * 200; size += 8) {
        ASSERT_NE(AllocPooled(pool, size), nullptr);
    }
    ASSERT_NE(AllocVecPooled(pool, 500), nullptr);
    EXPECT_EQ(ExecPooledBlocksInUse(), before + 200);
    // TearDown's DeletePool must bring the count back.
}

TEST_F(PoolTest, FlushPoolEmptiesThePoolAndKeepsItUsable)
{
    for (int i = 0; i < 10; ++i) {
        // The dirtied blocks show that FlushPool discards them and that later blocks still come
        // cleared.
        std::memset(AllocPooled(pool, 1000), 0xFF, 1000);
    }
    // FlushPool frees every block but keeps the pool, so the count returns to before and the next
    // allocation adds one.
    FlushPool(pool);
    EXPECT_EQ(ExecPooledBlocksInUse(), before);
    APTR block = AllocPooled(pool, 1000);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(AllZero(block, 1000));
    EXPECT_EQ(ExecPooledBlocksInUse(), before + 1);
}

TEST_F(PoolTest, FreePooledReturnsOneBlockAndIgnoresStrangers)
{
    APTR kept = AllocPooled(pool, 64);
    APTR freed = AllocVecPooled(pool, 64);
    APTR other = CreatePool(MEMF_ANY, 1000, 500);
    APTR foreign = AllocPooled(other, 64);
    // Once freed is gone, kept and foreign remain, which accounts for the two extra blocks.
    FreeVecPooled(pool, freed);
    EXPECT_EQ(ExecPooledBlocksInUse(), before + 2);
    FreePooled(pool, foreign, 64); // not this pool's
    EXPECT_EQ(ExecPooledBlocksInUse(), before + 2);
    FreePooled(pool, nullptr, 64);
    // A null pool or a null block is ignored and frees nothing.
    FreePooled(nullptr, kept, 64);
    EXPECT_EQ(ExecPooledBlocksInUse(), before + 2);
    DeletePool(other);
    // Deleting the other pool removes foreign, and kept is left for TearDown's DeletePool.
    EXPECT_EQ(ExecPooledBlocksInUse(), before + 1);
}

TEST_F(PoolTest, TakeBufferOfThirtyMillionBytes)
{
    constexpr ULONG kTake = 30000000;
    auto* take = static_cast<UBYTE*>(AllocPooled(pool, kTake));
    ASSERT_NE(take, nullptr);
    // Only the first, middle and last bytes are read, and the last is written to show the end of
    // the buffer is mapped.
    EXPECT_EQ(take[0], 0);
    EXPECT_EQ(take[kTake / 2], 0);
    EXPECT_EQ(take[kTake - 1], 0);
    take[kTake - 1] = 1;
}

TEST_F(PoolTest, EmptyRequestsGetNothing)
{
    EXPECT_EQ(AllocPooled(pool, 0), nullptr);
    EXPECT_EQ(AllocPooled(nullptr, 10), nullptr);
    EXPECT_EQ(AllocVec(0, MEMF_ANY), nullptr);
    EXPECT_EQ(ExecPooledBlocksInUse(), before);
}

TEST_F(PoolTest, TwoTasksShareAPoolSafely)
{
    auto churn = [this] {
        std::vector<APTR> blocks;
        for (int round = 0; round < 2000; ++round) {
            blocks.push_back(AllocPooled(pool, 32 + round % 64));
            if (round % 3 == 0) {
                // Every third round frees the oldest block with size 0, so blocks come and go
                // while the other thread does the same on the same pool.
                FreePooled(pool, blocks.front(), 0);
                blocks.erase(blocks.begin());
            }
        }
    };
    // The partner and the main task churn the pool at once, and FlushPool afterwards takes
    // whatever both left.
    PartnerTask other(churn);
    churn();
    other.Join();
    FlushPool(pool);
    EXPECT_EQ(ExecPooledBlocksInUse(), before);
}

// Sanitizers cannot run in a small address space.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Runs in the death test's child, whose address space is made too small.
bool RefusedUnderLimit()
{
    // The 256 MB address-space limit makes both 0xF0000000-byte requests too large to satisfy.
    rlimit limit = {256UL << 20, 256UL << 20};
    setrlimit(RLIMIT_AS, &limit);
    APTR pool = CreatePool(MEMF_CLEAR, 1000, 500);
    bool refused =
        AllocPooled(pool, 0xF0000000UL) == nullptr && AllocVec(0xF0000000UL, MEMF_CLEAR) == nullptr;
    DeletePool(pool);
    return refused;
}

// The heap's refusal must come back as NULL, not as a crash or an exception.
TEST(PoolDeath, RefusedAllocationIsNull)
{
    // The threadsafe style runs the child in a fresh run of the test binary, so the parent's
    // threads do not matter.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if both calls returned NULL.
    EXPECT_EXIT(std::exit(RefusedUnderLimit() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}
#endif

TEST(AllocVec, ClearedOnRequestAndFreedWhole)
{
    auto* block = static_cast<UBYTE*>(AllocVec(4096, MEMF_CLEAR));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(AllZero(block, 4096));
    FreeVec(block);
    // FreeVec of null must do nothing.
    FreeVec(nullptr);
}

} // namespace

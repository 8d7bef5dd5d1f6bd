// Work spread over several threads, and the large buffers that such work fills.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exec/exec.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sched.h>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(RunParallel, EveryPieceRunsOnceBeforeTheCallReturns)
{
    const struct {
        ULONG count;
        ULONG threads;
    } cases[] = {{0, 4}, {1, 0}, {7, 1}, {1000, 3}, {1000, 0}, {5, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " pieces on " << c.threads << " threads");
        std::vector<std::atomic<int>> runs(c.count);
        std::atomic<ULONG> finished{0};
        ExecRunParallel(c.count, c.threads, [&](ULONG i) {
            ASSERT_LT(i, c.count);
            // A little work, so that the helpers are still busy when the caller is
            // done with its own share.
            volatile ULONG sum = 0;
            for (ULONG k = 0; k < 20000; ++k) {
                sum = sum + k;
            }
            runs[i].fetch_add(1);
            finished.fetch_add(1);
        });
        EXPECT_EQ(finished.load(), c.count) << "returned before the work was done";
        for (ULONG i = 0; i < c.count; ++i) {
            EXPECT_EQ(runs[i].load(), 1) << "piece " << i;
        }
    }
}

// Three pieces that each wait for the other two can only end on three threads.
TEST(RunParallel, PiecesRunAtTheSameTimeOnTheThreadsAskedFor)
{
    std::mutex lock;
    std::condition_variable arrived;
    int present = 0;
    std::set<std::thread::id> threads;
    bool allMet = true;
    ExecRunParallel(3, 3, [&](ULONG) {
        std::unique_lock guard(lock);
        threads.insert(std::this_thread::get_id());
        ++present;
        arrived.notify_all();
        if (!arrived.wait_for(guard, std::chrono::seconds(30), [&] { return present == 3; })) {
            allMet = false;
        }
    });
    EXPECT_TRUE(allMet) << "the pieces did not run at the same time";
    EXPECT_EQ(threads.size(), 3u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 1u) << "the caller did no share";
}

// What taskset allows, not what the machine has.
TEST(RunParallel, ProcessorsAreThoseTheProcessMayUse)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(ExecProcessors(), static_cast<ULONG>(CPU_COUNT(&all)));
    int first = 0;
    while (!CPU_ISSET(first, &all)) {
        ++first;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(ExecProcessors(), 1u);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

bool AllZero(const UBYTE* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

// Whether from the C heap (below 2 MB) or from the system (on a huge page's boundary,
// where huge pages can serve it from its start).
TEST(AllocLarge, ClearedWritableToTheLastByteAndLargeOnesOnAHugePage)
{
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    const UQUAD sizes[] = {1, 4096, kHuge - 1, kHuge, kHuge + 1, 9 * kHuge + 3};
    for (UQUAD size : sizes) {
        SCOPED_TRACE(size);
        // A dirtied buffer given back first: the next one must be cleared all the same.
        auto* dirty = static_cast<UBYTE*>(AllocLarge(size));
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xA5, size);
        FreeLarge(dirty, size);
        auto* buffer = static_cast<UBYTE*>(AllocLarge(size));
        ASSERT_NE(buffer, nullptr);
#if !defined(__SANITIZE_ADDRESS__)
        if (size >= kHuge) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer) % kHuge, 0u);
        }
#endif
        EXPECT_TRUE(AllZero(buffer, size));
        buffer[size - 1] = 1;
        FreeLarge(buffer, size);
    }
}

TEST(AllocLarge, NothingAskedOrTooMuchGetsNothing)
{
    EXPECT_EQ(AllocLarge(0), nullptr);
    EXPECT_EQ(AllocLarge(~UQUAD{0}), nullptr);
    FreeLarge(nullptr, 100); // nothing happens
}

} // namespace

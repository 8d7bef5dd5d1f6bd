// Work spread over the processors: a few threads for one call, each taking the next
// piece of the work from one counter, so a slow piece holds up only its own thread.
// The threads live for the call alone: nothing stays behind for the program's end.
#include <algorithm>
#include <atomic>
#include <exec/exec.h>
#include <sched.h>
#include <thread>
#include <vector>

ULONG ExecProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<ULONG>(CPU_COUNT(&set));
    }
    return std::max(1U, std::thread::hardware_concurrency());
}

void ExecRunParallel(ULONG count, ULONG threads, const std::function<void(ULONG)>& work)
{
    if (count == 0) {
        return;
    }
    threads = std::min(threads == 0 ? ExecProcessors() : threads, count);
    std::atomic<UQUAD> next{0};
    auto drain = [&] {
        for (UQUAD piece = next.fetch_add(1, std::memory_order_relaxed); piece < count;
             piece = next.fetch_add(1, std::memory_order_relaxed)) {
            work(static_cast<ULONG>(piece));
        }
    };
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(threads - 1);
        for (ULONG i = 1; i < threads; ++i) {
            helpers.emplace_back(drain);
        }
    } catch (...) {
        // No memory or no thread to be had: those started and the caller share it.
    }
    drain();
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

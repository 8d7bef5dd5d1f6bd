// The costs the studio pays most often: a signal to another task and back (every
// push to the main task, every stop of a player), and pool blocks (sample memory).
#include <atomic>
#include <benchmark/benchmark.h>
#include <exec/exec.h>

namespace {

struct Echo {
    Task* caller = nullptr;
    ULONG callerSignal = 0;
    std::atomic<ULONG> echoSignal{0};
};

// Answers every signal it gets until CTRL-C.
void EchoTask(void* arg)
{
    auto* echo = static_cast<Echo*>(arg);
    echo->echoSignal = 1UL << AllocSignal(-1);
    Signal(echo->caller, echo->callerSignal);
    for (;;) {
        ULONG got = Wait(echo->echoSignal | SIGBREAKF_CTRL_C);
        if ((got & SIGBREAKF_CTRL_C) != 0) {
            return;
        }
        Signal(echo->caller, echo->callerSignal);
    }
}

void BM_SignalWaitRoundTrip(benchmark::State& state)
{
    Echo echo;
    echo.caller = FindTask(nullptr);
    BYTE bit = AllocSignal(-1);
    echo.callerSignal = 1UL << bit;
    Task* partner = CreateTaskThread("Echo", EchoTask, &echo);
    Wait(echo.callerSignal); // the partner is ready
    for (auto _ : state) {
        Signal(partner, echo.echoSignal);
        benchmark::DoNotOptimize(Wait(echo.callerSignal));
    }
    Signal(partner, SIGBREAKF_CTRL_C);
    JoinTaskThread(partner);
    FreeSignal(bit);
}
BENCHMARK(BM_SignalWaitRoundTrip)->UseRealTime();

void BM_AllocFreePooled(benchmark::State& state)
{
    APTR pool = CreatePool(MEMF_CLEAR, 100000000, 50000000);
    const auto size = static_cast<ULONG>(state.range(0));
    for (auto _ : state) {
        APTR block = AllocPooled(pool, size);
        benchmark::DoNotOptimize(block);
        FreePooled(pool, block, size);
    }
    DeletePool(pool);
}
BENCHMARK(BM_AllocFreePooled)->Arg(64)->Arg(4096)->Arg(17640);

// Blocks kept until the pool goes, as a clip view's sample memory is.
constexpr int kPoolBlocks = 1000;

APTR FilledPool(ULONG size)
{
    APTR pool = CreatePool(MEMF_CLEAR, 100000000, 50000000);
    for (int i = 0; i < kPoolBlocks; ++i) {
        benchmark::DoNotOptimize(AllocPooled(pool, size));
    }
    return pool;
}

void BM_AllocPooledThenDeletePool(benchmark::State& state)
{
    const auto size = static_cast<ULONG>(state.range(0));
    for (auto _ : state) {
        DeletePool(FilledPool(size));
    }
    state.SetItemsProcessed(state.iterations() * kPoolBlocks);
}
BENCHMARK(BM_AllocPooledThenDeletePool)->Arg(64)->Arg(4096);

// The two halves of the above timed apart: deleting a pool should cost no more than
// filling it did.
void BM_FillPool(benchmark::State& state)
{
    const auto size = static_cast<ULONG>(state.range(0));
    for (auto _ : state) {
        APTR pool = FilledPool(size);
        state.PauseTiming();
        DeletePool(pool);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPoolBlocks);
}
BENCHMARK(BM_FillPool)->Arg(64)->Arg(4096);

void BM_DeletePool(benchmark::State& state)
{
    const auto size = static_cast<ULONG>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        APTR pool = FilledPool(size);
        state.ResumeTiming();
        DeletePool(pool);
    }
    state.SetItemsProcessed(state.iterations() * kPoolBlocks);
}
BENCHMARK(BM_DeletePool)->Arg(64)->Arg(4096);

} // namespace

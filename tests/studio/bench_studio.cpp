// The time from the program's start to its main window shown: the whole start-up
// that a user waits for.
#include "studio_env.h"
#include "studio_objects.h"
#include "studio_run.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point g_shown;

IPTR MainWindowShown(Hook*, APTR, APTR)
{
    g_shown = Clock::now();
    return 0;
}

Hook g_shownHook = {{}, MainWindowShown, nullptr, nullptr};

void StartToMainWindow(benchmark::State& state)
{
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        studiotest::RunProgram(
            {}, [](studiotest::Script& script) { script.SendBreak(); },
            [](Object* app) {
                DoMethod(studiotest::FindWindow(app, studiotest::kMainWindowID), MUIM_Notify,
                         MUIA_Window_Open, TRUE, MUIV_Notify_Self, 2, MUIM_CallHook, &g_shownHook);
            });
        state.SetIterationTime(std::chrono::duration<double>(g_shown - start).count());
    }
}
BENCHMARK(StartToMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    if (!studiotest::PrepareSurroundings()) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    studiotest::CleanUpSurroundings();
    return 0;
}

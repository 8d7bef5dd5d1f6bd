/*
 * Initializes the benchmark library from the command line, runs the selected benchmarks, then
 * calls the caller's teardown.
 */
#include "rig_benchmarks.h"

#include <benchmark/benchmark.h>

int RunRigBenchmarks(int argc, char** argv, const std::function<void()>& teardown)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        // Unrecognized arguments return 1 before any benchmark runs, and teardown is never called.
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    teardown();
    return 0;
}

// Benchmarks weighed in rounds: a figure and its anchor run one after the other, round
// after round, so that a machine whose speed drifts (other work comes and goes) weighs
// on both alike. scripts/bench.sh makes one row of a benchmark's rounds ("/round:N" in
// its name): their median.
#pragma once

#include <benchmark/benchmark.h>
#include <initializer_list>
#include <string>

struct BenchInRounds {
    const char* name;
    void (*run)(benchmark::State&);
};

// Registers every benchmark `rounds` times, in turn; `shape` gives each registration
// what it needs (unit, iterations, manual time).
template <typename Shape>
void RegisterRounds(std::initializer_list<BenchInRounds> benchmarks, int rounds, Shape shape)
{
    for (int round = 1; round <= rounds; ++round) {
        for (const BenchInRounds& bench : benchmarks) {
            const std::string name = std::string(bench.name) + "/round:" + std::to_string(round);
            shape(benchmark::RegisterBenchmark(name.c_str(), bench.run));
        }
    }
}

// The main of the benchmarks that drive a track mixer rig. A rig must go before the
// program ends: after main returns, the exit handlers take the platform's list of
// applications down first, and a rig left for them to destroy then disposes its
// application into that, with the players' threads still running.
#pragma once

#include <functional>

// Runs the benchmarks the command line selects, then `teardown` (which takes the rig
// down while MUI and its class libraries are all there); answers main's exit status.
int RunRigBenchmarks(int argc, char** argv, const std::function<void()>& teardown);

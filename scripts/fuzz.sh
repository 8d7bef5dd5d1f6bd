#!/usr/bin/env bash
# Runs one fuzz target with clang's libFuzzer for a while, for hunts longer than CI's
# replays:
#   ./scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#   ./scripts/fuzz.sh --list
# The targets are in tests/fuzz/CMakeLists.txt. The build goes to build-fuzz/ (clang,
# AddressSanitizer and UndefinedBehaviorSanitizer). What the run learns is kept in
# build-fuzz/fuzz-corpus/TARGET/ for the next run; an input that fails is written to
# build-fuzz/fuzz-failed/TARGET/. Once its fault is mended, copy it into
# tests/fuzz/failed/TARGET/, so that every later build replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

targets() {
  sed -n 's/^[[:space:]]*harmorel_fuzz_target(\([A-Za-z0-9_]*\).*/\1/p' tests/fuzz/CMakeLists.txt
}

if [ "${1:-}" = "--list" ]; then
  targets
  exit 0
fi
if [ $# -lt 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer options...]   (targets: $(targets | tr '\n' ' '))" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
if ! targets | grep -qx "$target"; then
  echo "no fuzz target '$target' (targets: $(targets | tr '\n' ' '))" >&2
  exit 2
fi

./scripts/install-deps.sh fuzz

build=build-fuzz
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DHARMOREL_SANITIZE=address;undefined" -DHARMOREL_FUZZ=ON >/dev/null
fi
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target "fuzz_$target"

corpus=$build/fuzz-corpus/$target
failed=$build/fuzz-failed/$target
mkdir -p "$corpus" "$failed"
# New inputs go to the first folder; the seeds and the committed failures are read.
sources=("$build/fuzz-seeds/$target")
if [ -d "tests/fuzz/failed/$target" ]; then
  sources+=("tests/fuzz/failed/$target")
fi
exec "$build/tests/fuzz/fuzz_$target" "$corpus" "${sources[@]}" \
  -max_total_time="$seconds" -artifact_prefix="$failed/" -print_final_stats=1 "$@"

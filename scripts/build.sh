#!/usr/bin/env bash
# Configures and builds Harmorel into build/ (the program drawer is build/Harmorel/).
# With target names, builds only those (e.g. harmorel_drawer: what the studio needs).
# HARMOREL_WERROR=ON (or OFF) sets whether warnings stop the build (CI sets it ON).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
options=()
if [ -n "${HARMOREL_WERROR:-}" ]; then
  options+=("-DHARMOREL_WERROR=$HARMOREL_WERROR")
fi
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
elif [ ${#options[@]} -ne 0 ]; then
  cmake build "${options[@]}" >/dev/null
fi
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build build -j "$jobs" "${targets[@]}"

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (no display, sound card or
# network needed), in three builds:
#   normal  build/       the build ./scripts/run.sh starts: every test
#   asan    build-asan/  AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer:
#                        every test, the fuzz targets' corpus replays among them
#   tsan    build-tsan/  ThreadSanitizer: the threaded suites (HARMOREL_THREADED_SUITES
#                        in cmake/Harmorel.cmake)
# ./scripts/test.sh runs all three; naming builds (./scripts/test.sh asan) runs those.
# HARMOREL_WERROR=ON makes every warning an error in the builds (CI sets it).
# Every build runs even when one before it failed; the exit status is non-zero when any
# failed.
set -uo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh || exit 1

jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen

# The checked builds trade speed for quicker compiling; they build only what their
# tests need.
checked_flags="-O1 -g1"

configure_checked() { # <dir> <sanitizers>
  local options=()
  if [ -n "${HARMOREL_WERROR:-}" ]; then
    options+=("-DHARMOREL_WERROR=$HARMOREL_WERROR")
  fi
  if [ ! -f "$1/build.ninja" ]; then
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$checked_flags" \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="$checked_flags" \
      "-DHARMOREL_SANITIZE=$2" "${options[@]}" >/dev/null
  elif [ ${#options[@]} -ne 0 ]; then
    cmake "$1" "${options[@]}" >/dev/null
  fi
}

# Tests left out of a sanitizer build while a finding of theirs waits to be mended:
# tests/sanitizers/<build>-known.txt, a CTest pattern a line ("#" starts a comment).
known_findings() { # <build>: ctest arguments that leave them out
  local file=tests/sanitizers/$1-known.txt patterns
  [ -f "$file" ] || return 0
  patterns=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$file" | paste -sd'|')
  if [ -n "$patterns" ]; then
    printf '%s\n' -E "$patterns"
  fi
}

# Each test runs once: a test of sound played in real time waits on what the device
# rendered, not on the clock, so a loaded machine makes it slower, never wrong.
run_normal() {
  ./scripts/build.sh &&
    ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600
}

run_asan() {
  configure_checked build-asan "address;undefined" &&
    cmake --build build-asan -j "$jobs" &&
    ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600 \
      $(known_findings asan)
}

run_tsan() {
  configure_checked build-tsan thread &&
    cmake --build build-tsan -j "$jobs" --target harmorel_threaded_tests &&
    ctest --test-dir build-tsan -L threaded --output-on-failure -j "$jobs" --timeout 600 \
      $(known_findings tsan)
}

declare -A titles=(
  [normal]="the normal build (build/): every test"
  [asan]="AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/): every test and the fuzz corpora"
  [tsan]="ThreadSanitizer (build-tsan/): the threaded suites"
)

builds=("$@")
if [ ${#builds[@]} -eq 0 ]; then
  builds=(normal asan tsan)
fi
failed=()
for build in "${builds[@]}"; do
  if [ -z "${titles[$build]+set}" ]; then
    echo "unknown build '$build' (normal, asan, tsan)" >&2
    exit 2
  fi
  echo
  echo "== ${titles[$build]}"
  start=$SECONDS
  if ! "run_$build"; then
    failed+=("$build")
  fi
  echo "-- $build: $((SECONDS - start)) s"
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "-- failed: ${failed[*]}"
  exit 1
fi

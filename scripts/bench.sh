#!/usr/bin/env bash
# Builds and runs every benchmark of the project (tests/**/bench_*.cpp, Google
# Benchmark) and the whole-process rows below, each beside its anchor in the same run,
# and prints one table: figure, anchor, ratio (figure / anchor).
#
#   scripts/bench.sh            everything
#   BENCH_RUNS=9 scripts/bench.sh
#   BENCH_TIMEOUT=1200 scripts/bench.sh
#   BENCH_ONLY="bench_load bench_fxforge whole-process" scripts/bench.sh
#                               those benchmark programs (and the whole-process rows)
#   taskset -c 0,1 scripts/bench.sh
#                               on two processors (the table's last line says how many)
#
# Every benchmark program and every whole-process run has BENCH_TIMEOUT seconds (600 by
# default); one that takes longer (a hang) is stopped and its row says so.
#
# Whole-process rows time a command from outside as a whole process (start-up and
# all), alternating with their anchor, and take medians; their peak memory is the
# largest resident set the kernel counted (/usr/bin/time). A warm loop inside one
# process would hide load costs, so such rows are never measured that way.
#
# Adding a row:
#   - a Google Benchmark: write tests/<folder>/bench_<name>.cpp with its executable target
#     bench_<name>; it is found, built and run. To give one of its benchmarks an
#     anchor, add a line to ANCHORS below: "binary figure-benchmark anchor-benchmark",
#     with "fresh" after it for a pair measured in processes of their own (an anchor
#     that runs faster on what earlier benchmarks left in the process's memory): the
#     figure and the anchor then run in turn, a new process each, BENCH_RUNS rounds. A
#     benchmark registered in rounds ("name/round:N", run in turn with its anchor's
#     rounds: tests/support/bench_rounds.h) is one row: the median of its rounds, and
#     its ratio the median of the rounds' ratios, which holds when the machine drifts.
#   - a whole-process figure: add a process_row (time and peak memory against an
#     anchor command) or a memory_row (peak above an idle run, against a size) in
#     whole_process_rows.
# Whole-process commands are given as one string each and split into words where they
# run (their paths hold no blanks: the build folder and a mktemp folder); measure()
# writes its results through namerefs.
# shellcheck disable=SC2086,SC2034
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh bench || exit 1

runs=${BENCH_RUNS:-5}
limit=${BENCH_TIMEOUT:-600}
build=build

# ---- anchors of Google Benchmark rows ------------------------------------------------
# binary | benchmark | its anchor (same binary) | "fresh": both in processes of their own,
# in turn, round after round
ANCHORS=(
  "bench_exec BM_DeletePool/4096 BM_FillPool/4096"
  "bench_exec BM_DeletePool/64 BM_FillPool/64"
  "bench_reggae FrameworkDecode LameDecode"
  "bench_load BM_LoadEightClipsOfThreeMinutes LameDecode"
  "bench_export ExportMp3 LameCommand"
  "bench_export ExportOgg OggencCommand"
  "bench_export MixDown ExportMp3"
  "bench_camd BM_ReceiverTakesBurst BM_QueueOnlyBurst"
  "bench_sound BM_EightClipsOfThreeMinutes BM_CopyEightClips"
  "bench_fxforge BM_PlayTwentyTracksOfThreeMinutes BM_CopyTwentyTracks fresh"
  "bench_pi BM_RenderKeysOfTheDefaultSound BM_BareSoxChains"
  "bench_studio StartToMainWindow SoxCommands72"
  "bench_drum BM_PadKeyToFirstFrame BM_BareStreamToFirstFrame"
  "bench_drum BM_MidiNoteToFirstFrame BM_BareStreamToFirstFrame"
  "bench_drum BM_NinePadsAt20HitsASecond BM_NinePadsIdle"
  "bench_record BM_RecordFeed BM_CopyFeed"
  "bench_record BM_RecordFeedMono22050 BM_RecordFeed"
  "bench_record BM_RecordFeedMono22050New BM_RecordFeed"
)

# ---- the table ------------------------------------------------------------------------
rows=()
add_row() { # name figure anchor-name anchor ratio
  rows+=("$1|$2|$3|$4|$5")
}

print_table() {
  local line name figure anchorName anchor ratio
  printf '%-52s %16s   %-22s %16s %8s\n' "row" "figure" "anchor" "" "ratio"
  printf '%.0s-' {1..118}
  printf '\n'
  for line in "${rows[@]}"; do
    IFS='|' read -r name figure anchorName anchor ratio <<<"$line"
    printf '%-52s %16s   %-22s %16s %8s\n' "$name" "$figure" "$anchorName" "$anchor" "$ratio"
  done
}

ratio() { # a b
  awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'
}

median() { # numbers...
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "-"; exit }
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# ---- building --------------------------------------------------------------------------
mapfile -t bench_sources < <(find tests -name 'bench_*.cpp' -printf '%f\t%p\n' | sort | cut -f2)
only=" ${BENCH_ONLY:-} "
bench_targets=()
# Each program is built in the build folder's mirror of its source's folder.
declare -A bench_binary=()
for source in "${bench_sources[@]}"; do
  target=$(basename "$source" .cpp)
  if [ -z "${BENCH_ONLY:-}" ] || [[ "$only" == *" $target "* ]]; then
    bench_targets+=("$target")
    bench_binary[$target]="$build/${source%.cpp}"
  fi
done
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
echo "building: ${bench_targets[*]} load_sound load_clips" >&2
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target "${bench_targets[@]}" load_sound \
  load_clips >&2

# The benchmarks run as the tests do: no display, no sound card.
export QT_QPA_PLATFORM=offscreen HARMOREL_AUDIO=null HARMOREL_DEBUG=/dev/null
export HARMOREL_DRAWER="$PWD/$build/Harmorel"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 3-minute 44.1 kHz stereo MP3 at 128 kbit/s, encoded by lame from a generated
# tone and noise: every loading row, in a benchmark program or as a whole process,
# loads this one file (tests/support/bench_mp3.h makes the same when run alone).
make_mp3() { # path
  local wav="$work/tone-noise.wav"
  sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 180 sine 440 sine 554 gain -6 &&
    sox -n -r 44100 -c 2 -b 16 "$work/noise.wav" synth 180 whitenoise gain -20 &&
    sox -m "$work/tone.wav" "$work/noise.wav" "$wav" &&
    lame --quiet -b 128 "$wav" "$1" &&
    rm -f "$work/tone.wav" "$work/noise.wav" "$wav"
}
mp3="$work/three-minutes.mp3"
if command -v lame >/dev/null && command -v sox >/dev/null && make_mp3 "$mp3"; then
  export HARMOREL_BENCH_MP3="$mp3"
else
  mp3=""
fi

# ---- Google Benchmark rows -----------------------------------------------------------
# The median of the ratios of two benchmarks' rounds taken in turn, round by round;
# nothing when either ran once or they ran a different number of rounds.
round_ratio() { # figure-rounds anchor-rounds
  local -a a b
  local i ratios=()
  read -r -a a <<<"$1"
  read -r -a b <<<"$2"
  if [ ${#a[@]} -lt 2 ] || [ ${#a[@]} -ne ${#b[@]} ]; then
    return
  fi
  for ((i = 0; i < ${#a[@]}; i++)); do
    ratios+=("$(ratio "${a[i]}" "${b[i]}")")
  done
  awk -v v="$(median "${ratios[@]}")" 'BEGIN { printf "%.2f", v }'
}

# Runs the benchmark program $binary with the arguments given, its CSV into the file
# named; FALSE, with a row that says why, when it failed or did not end in time.
run_benchmarks() { # target csv arguments...
  local target=$1 csv=$2 status=0
  shift 2
  timeout --kill-after=10 "$limit" "$binary" --benchmark_format=csv "$@" >"$csv" \
    2>"$work/$target.err" || status=$?
  if [ "$status" -eq 0 ]; then
    return 0
  fi
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    add_row "$target" "failed: timed out" "" "" ""
    echo "$target did not end within $limit s" >&2
  else
    add_row "$target" "failed" "" "" ""
    echo "$target ended with status $status; the end of its output:" >&2
  fi
  tail -n 20 "$work/$target.err" >&2
  return 1
}

# Adds a CSV's benchmarks to figures (name -> "value unit"); the rounds of one
# benchmark ("/round:N") become their median, and rounds[name] keeps them in order.
read_figures() { # csv
  local name real unit rest
  declare -A values=() units=()
  while IFS=',' read -r name _ real _ unit rest; do
    name=${name//\"/}
    [ "$name" = "name" ] && continue
    [ -z "$unit" ] && continue
    # The harness's own settings are not part of a benchmark's name.
    name=$(sed -E 's#/(iterations|min_time|repeats|round):[^/]*##g; s#/(real_time|manual_time)##g' \
      <<<"$name")
    values[$name]+="$real "
    units[$name]=$unit
  done < <(grep -v '^[^"n]' "$1")
  for name in "${!values[@]}"; do
    figures[$name]="$(awk -v v="$(median ${values[$name]})" 'BEGIN { printf "%.4g", v }') ${units[$name]}"
    rounds[$name]=${values[$name]}
  done
}

# Every benchmark of every binary becomes a row; those named in ANCHORS get their
# anchor's figure beside them.
fresh_anchors=()
for target in "${bench_targets[@]}"; do
  binary=${bench_binary[$target]}
  if [ ! -x "$binary" ]; then
    add_row "$target" "not built" "" "" ""
    continue
  fi
  echo "running $target" >&2
  # Pairs of this binary measured in processes of their own, left out of the rest.
  fresh=() fresh_names=()
  for entry in "${ANCHORS[@]}"; do
    read -r b f a where <<<"$entry"
    if [ "$b" = "$target" ] && [ "${where:-}" = "fresh" ]; then
      fresh+=("$f $a")
      fresh_names+=("$f" "$a")
    fi
  done
  arguments=()
  if [ ${#fresh[@]} -ne 0 ]; then
    arguments=("--benchmark_filter=-^($(IFS='|'; echo "${fresh_names[*]}"))(/|\$)")
  fi
  declare -A figures=() rounds=()
  run_benchmarks "$target" "$work/$target.csv" "${arguments[@]}" || continue
  read_figures "$work/$target.csv"
  for pair in "${fresh[@]}"; do
    read -r f a <<<"$pair"
    declare -A perRound=([$f]="" [$a]="")
    for ((round = 1; round <= runs; round++)); do
      for name in "$f" "$a"; do
        run_benchmarks "$target" "$work/$target-$name.csv" "--benchmark_filter=^$name(/|\$)" ||
          continue 4
        read_figures "$work/$target-$name.csv"
        perRound[$name]+="${figures[$name]% *} "
      done
    done
    # Each process's figure is one round; the row is their median.
    for name in "$f" "$a"; do
      figures[$name]="$(awk -v v="$(median ${perRound[$name]})" 'BEGIN { printf "%.4g", v }') ${figures[$name]#* }"
      rounds[$name]=${perRound[$name]}
    done
    unset perRound
    fresh_anchors+=("$target: $f and $a")
  done
  for name in $(printf '%s\n' "${!figures[@]}" | sort); do
    anchorName="" anchor="" r=""
    for entry in "${ANCHORS[@]}"; do
      read -r b f a where <<<"$entry"
      if [ "$b" = "$target" ] && [ "$f" = "$name" ] && [ -n "${figures[$a]:-}" ]; then
        anchorName=$a
        anchor=${figures[$a]}
        # Same unit within one binary's run unless a benchmark sets its own.
        r=$(round_ratio "${rounds[$name]}" "${rounds[$a]}")
        [ -n "$r" ] || r=$(ratio "${figures[$name]% *}" "${anchor% *}")
        [ "${figures[$name]#* }" = "${anchor#* }" ] || r="units?"
      fi
    done
    add_row "$target: $name" "${figures[$name]}" "$anchorName" "$anchor" "${r:--}"
  done
  unset figures rounds
done

# ---- whole-process rows -------------------------------------------------------------
# Runs stopped at the time limit since the row began; such a row is not measured.
hung=0

# One timed run: wall seconds and peak resident kilobytes, in the variables named.
measure() { # wall-var peak-var command...
  local -n wallOut=$1 peakOut=$2
  shift 2
  local start end status=0
  rm -f "$work/time.out"
  start=$EPOCHREALTIME
  timeout --kill-after=10 "$limit" /usr/bin/time -f '%M' -o "$work/time.out" "$@" \
    >/dev/null 2>&1 || status=$?
  end=$EPOCHREALTIME
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "$* did not end within $limit s" >&2
    hung=$((hung + 1))
    wallOut=0 peakOut=0
    return
  fi
  wallOut=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
  peakOut=$(tail -n 1 "$work/time.out" 2>/dev/null || echo 0)
}

# A command against its anchor: one warm-up each, then `runs` pairs in turn. Rows for
# the wall time (median of the pairs' ratios, which holds when the machine drifts)
# and the peak memory.
process_row() { # name figure-command anchor-name anchor-command
  local name=$1 figure=$2 anchorName=$3 anchorCommand=$4
  local w p aw ap i
  local walls=() anchorWalls=() peaks=() anchorPeaks=() ratios=()
  hung=0
  measure w p $figure
  measure aw ap $anchorCommand
  for ((i = 0; i < runs; i++)); do
    measure w p $figure
    measure aw ap $anchorCommand
    walls+=("$w") anchorWalls+=("$aw") peaks+=("$p") anchorPeaks+=("$ap")
    ratios+=("$(ratio "$w" "$aw")")
  done
  if [ "$hung" -ne 0 ]; then
    add_row "$name" "failed: timed out" "" "" ""
    return
  fi
  add_row "$name: wall" "$(median "${walls[@]}") s" "$anchorName" \
    "$(median "${anchorWalls[@]}") s" "$(median "${ratios[@]}")"
  local peak anchorPeak
  peak=$(median "${peaks[@]}")
  anchorPeak=$(median "${anchorPeaks[@]}")
  add_row "$name: peak memory" "$(awk -v k="$peak" 'BEGIN { printf "%.1f MiB", k / 1024 }')" \
    "$anchorName" "$(awk -v k="$anchorPeak" 'BEGIN { printf "%.1f MiB", k / 1024 }')" \
    "$(ratio "$peak" "$anchorPeak")"
}

# The peak a command takes above the same program's idle run, against a size in bytes.
memory_row() { # name command idle-command size-name bytes
  local name=$1 command=$2 idle=$3 sizeName=$4 bytes=$5
  local w p peaks=() idles=() i
  hung=0
  for ((i = 0; i < runs; i++)); do
    measure w p $command
    peaks+=("$p")
    measure w p $idle
    idles+=("$p")
  done
  if [ "$hung" -ne 0 ]; then
    add_row "$name" "failed: timed out" "" "" ""
    return
  fi
  local above
  above=$(awk -v a="$(median "${peaks[@]}")" -v b="$(median "${idles[@]}")" 'BEGIN { print (a - b) * 1024 }')
  add_row "$name" "$(awk -v v="$above" 'BEGIN { printf "%.1f MiB", v / 1048576 }')" "$sizeName" \
    "$(awk -v v="$bytes" 'BEGIN { printf "%.1f MiB", v / 1048576 }')" "$(ratio "$above" "$bytes")"
}

whole_process_rows() {
  local loader="$build/tests/common/load_sound"
  local clips="$build/tests/classes/fxforge/load_clips"
  if [ -z "$mp3" ]; then
    add_row "load 3-min MP3" "skipped (needs lame and sox)" "" "" ""
    return
  fi
  echo "running the whole-process rows ($runs runs each)" >&2
  local decode="lame --quiet --decode $mp3 $work/decoded.wav"
  process_row "load 3-min MP3, decode alone" "$loader $mp3" "lame --decode" "$decode"
  process_row "load 3-min MP3 into eight clips" "$clips $mp3" "lame --decode" "$decode"
  # Decoded size: 44.1 kHz, 2 channels, 2 bytes a sample. The load holds the decoded
  # sound and the clips' copies of it at once, briefly.
  local frames
  frames=$("$loader" "$mp3" | awk '{ print $2 }')
  memory_row "eight-clip load: peak above idle" "$clips $mp3" "$clips $work/missing.mp3" \
    "decoded size" $((frames * 4))
}
if [ -z "${BENCH_ONLY:-}" ] || [[ "$only" == *" whole-process "* ]]; then
  whole_process_rows
fi

print_table
if [ ${#fresh_anchors[@]} -ne 0 ]; then
  echo
  printf 'measured in turn, a process a round (%s rounds): %s\n' "$runs" "${fresh_anchors[*]}"
fi
echo "processors: $(nproc 2>/dev/null || echo '?')"


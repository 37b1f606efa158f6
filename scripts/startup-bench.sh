#!/usr/bin/env bash
# Start-up of the editor against an empty Qt dialog of the same size doing the same: start, show
# the window, paint it into a PNG, exit (offscreen). The editor runs on the demo working directory
# with an icon file of 5000 icons of 32 x 32, and ends once the icons are read and painted; the two
# programs run in turn, after one warm-up run each. Prints the wall time and the peak memory
# (maximum resident set) of each as median, minimum and maximum, and the ratios editor / reference
# pair by pair (median, minimum, maximum).
# Then the first painted window with a large icon file: the editor with --before-icons (the
# picture as the window first shows, the program ended without waiting for the icons) on the demo
# with an icon file of 40,000 icons (the most an icon file holds), against the same on the demo's
# own 292 icons.
#
#   scripts/startup-bench.sh [RUNS] [BUILD_DIR]     (default: 11 runs of each, build/)
#
# The build must have the benchmarks (-DVUD_BUILD_BENCH=ON, as scripts/test.sh builds):
# BUILD_DIR/vudtool, BUILD_DIR/src/cli/vudcli, BUILD_DIR/bench/empty_dialog_shot and
# BUILD_DIR/bench/write_icon_file.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}
build=${2:-build}
scripts/deps.sh bench
for program in vudtool src/cli/vudcli bench/empty_dialog_shot bench/write_icon_file; do
  if [ ! -x "$build/$program" ]; then
    echo "startup-bench: $build/$program is missing (build with -DVUD_BUILD_BENCH=ON)" >&2
    exit 2
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/src/cli/vudcli" demo "$work/data" >/dev/null
"$build/bench/write_icon_file" 5000 "$work/data/MenuIcon.ure"
export QT_QPA_PLATFORM=offscreen

editor=("$build/vudtool" --screenshot "$work/editor.png" "$work/data")
"${editor[@]}"
# The reference dialog gets the size of the editor's picture (PNG width and height, big-endian
# at bytes 16 and 20).
read -r width height < <(od -An -tu1 -j16 -N8 "$work/editor.png" |
  awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
reference=("$build/bench/empty_dialog_shot" "${width}x${height}" "$work/reference.png")
"${reference[@]}"

# One run: "seconds peak-KiB" of the whole process (the wall time to the microsecond, the peak
# memory as GNU time reports it).
measure() {
  local start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$work/time" "$@" >/dev/null 2>&1
  local end=$EPOCHREALTIME
  echo "$(awk -v s="$start" -v e="$end" 'BEGIN {printf "%.6f", e - s}') $(cat "$work/time")"
}
# The commands of the arrays first and second, in turn, $runs times each: "first-seconds
# first-KiB second-seconds second-KiB" a line in $work/runs.
run_pairs() {
  : >"$work/runs"
  for ((i = 0; i < runs; i++)); do
    read -r ft fm < <(measure "${first[@]}")
    read -r st sm < <(measure "${second[@]}")
    echo "$ft $fm $st $sm" >>"$work/runs"
  done
}
first=("${editor[@]}")
second=("${reference[@]}")
run_pairs

# median, minimum and maximum of column $1 of the runs (or of an expression over them).
stats() {
  awk "{print $1}" "$work/runs" | sort -g | awk '{v[NR]=$1} END {
    m = (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2
    printf "median %8.3f   min %8.3f   max %8.3f\n", m, v[1], v[NR]}'
}
echo "window ${width}x${height}, ${runs} runs of each, in turn"
echo "editor     wall s:   $(stats '$1')"
echo "reference  wall s:   $(stats '$3')"
echo "ratio      wall:     $(stats '$1/$3')"
echo "editor     peak MiB: $(stats '$2/1024')"
echo "reference  peak MiB: $(stats '$4/1024')"
echo "ratio      peak:     $(stats '$2/$4')"

# The first painted window: 40,000 icons against the demo's own.
"$build/src/cli/vudcli" demo "$work/small" >/dev/null
cp -r "$work/small" "$work/large"
"$build/bench/write_icon_file" 40000 "$work/large/MenuIcon.ure"
large=("$build/vudtool" --screenshot "$work/large.png" --before-icons "$work/large")
small=("$build/vudtool" --screenshot "$work/small.png" --before-icons "$work/small")
"${large[@]}"
"${small[@]}"
first=("${large[@]}")
second=("${small[@]}")
run_pairs
echo "first painted window, icons read after it: 40,000 icons against the demo's 292"
echo "40,000     wall s:   $(stats '$1')"
echo "292        wall s:   $(stats '$3')"
echo "ratio      wall:     $(stats '$1/$3')"

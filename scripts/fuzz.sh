#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (build-fuzz/), and runs each for SECONDS (default 60), one after the
# other. Every target of tests/fuzz/CMakeLists.txt is built and run, with its seeds:
# tests/fuzz/corpus/TARGET and the damaged files of tests/inputs that suit it; what a run finds
# new is kept in build-fuzz/corpus/TARGET for the next run. Prints the executions and findings of
# every target; a finding (crash, leak, timeout, out of memory) is saved under
# build-fuzz/findings/TARGET and makes the script exit 1.
#
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/deps.sh fuzz
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVUD_FUZZ=ON -DVUD_BUILD_GUI=OFF -DVUD_BUILD_TESTS=OFF >/dev/null

# Every target with its seed folders, as tests/fuzz/CMakeLists.txt lists them.
declare -A seeds=()
targets=()
while read -r name folders; do
  targets+=("$name")
  seeds[$name]=$folders
done <build-fuzz/tests/fuzz/fuzz-targets.txt
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

found=0
printf '%-14s %14s %9s  %s\n' target executions findings log
for t in "${targets[@]}"; do
  work=build-fuzz/corpus/$t findings=build-fuzz/findings/$t log=build-fuzz/logs/$t.log
  mkdir -p "$work" "$findings" build-fuzz/logs
  rm -f "$findings"/*
  # shellcheck disable=SC2086
  "build-fuzz/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -malloc_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$work" ${seeds[$t]} >"$log" 2>&1 || true
  executions=$(awk '/stat::number_of_executed_units/ {print $2}' "$log" | tail -n 1)
  count=$(find "$findings" -type f | wc -l)
  printf '%-14s %14s %9s  %s\n' "$t" "${executions:-?}" "$count" "$log"
  if [ "$count" -gt 0 ] || [ -z "$executions" ]; then
    found=1
    find "$findings" -type f -printf '    %p\n'
  fi
done
exit "$found"

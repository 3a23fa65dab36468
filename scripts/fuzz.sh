#!/usr/bin/env bash
# Runs the libFuzzer targets of the sanitizer build side by side, each for SECONDS with
# FUZZ_JOBS processes of its own (libFuzzer's -jobs and -workers), which share the
# target's corpus folder.
# Usage: fuzz.sh BUILD_DIR SECONDS [TARGET...]   (default: every target the build lists)
# FUZZ_JOBS defaults to the cores shared out among the targets, at least 1 each.
# New inputs go to BUILD_DIR/fuzz-work/<target>; the saved corpus in tests/fuzz/corpus
# is only read. A crash is written as BUILD_DIR/fuzz-work/crash-<target>-*: copy it
# into tests/fuzz/corpus/<target>/ once it is fixed, so the replay test keeps it.
# Each job's log is BUILD_DIR/fuzz-work/<target>/logs/fuzz-<n>.log; the summary prints
# each target's executions, coverage and corpus, and the run fails on any crash.
set -euo pipefail
build=$(cd "$1" && pwd) seconds=$2
shift 2
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || mapfile -t targets <"$build/tests/fuzz/targets.txt"
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${FUZZ_JOBS:-$(( $(nproc) / ${#targets[@]} ))}
(( jobs >= 1 )) || jobs=1

pids=()
for t in "${targets[@]}"; do
  work="$build/fuzz-work/$t"
  mkdir -p "$work/logs"
  rm -f "$work"/logs/fuzz-*.log
  (cd "$work/logs" && "$build/tests/fuzz/${t}_fuzzer" "$work" "$here/tests/fuzz/corpus/$t" \
     -jobs="$jobs" -workers="$jobs" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
     -rss_limit_mb=2048 -artifact_prefix="$build/fuzz-work/crash-$t-" -print_final_stats=1 \
     >/dev/null 2>&1) &
  pids+=($!)
done
echo "fuzzing ${targets[*]}: $seconds s, $jobs jobs each"
for pid in "${pids[@]}"; do wait "$pid" || true; done

status=0
for t in "${targets[@]}"; do
  work="$build/fuzz-work/$t"
  runs=$(cat "$work"/logs/fuzz-*.log | awk '/^stat::number_of_executed_units/ {s += $2} END {print s + 0}')
  cov=$(cat "$work"/logs/fuzz-*.log | grep -o 'cov: [0-9]*' | awk '{if ($2 > m) m = $2} END {print m + 0}')
  inputs=$(find "$work" -maxdepth 1 -type f | wc -l)
  echo "== $t: $runs runs, cov $cov, corpus $inputs"
  if grep -lE 'ERROR: |property does not hold|SUMMARY: ' "$work"/logs/fuzz-*.log >/dev/null 2>&1; then
    grep -hE 'ERROR: |property does not hold|SUMMARY: ' "$work"/logs/fuzz-*.log | sort | uniq -c | head
    status=1
  fi
done
ls "$build"/fuzz-work/crash-* 2>/dev/null && status=1
exit $status

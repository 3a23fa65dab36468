#!/usr/bin/env bash
# Runs the libFuzzer targets of the sanitizer build one after another.
# Usage: fuzz.sh BUILD_DIR SECONDS [TARGET...]   (default: every target the build lists)
# New inputs go to BUILD_DIR/fuzz-work/<target>; the saved corpus in tests/fuzz/corpus
# is only read. A crash is written as BUILD_DIR/fuzz-work/crash-<target>-*: copy it
# into tests/fuzz/corpus/<target>/ once it is fixed, so the replay test keeps it.
set -euo pipefail
build=$1 seconds=$2
shift 2
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || mapfile -t targets <"$build/tests/fuzz/targets.txt"
here=$(cd "$(dirname "$0")/.." && pwd)
for t in "${targets[@]}"; do
  work="$build/fuzz-work/$t"
  mkdir -p "$work"
  echo "== $t: $seconds s"
  "$build/tests/fuzz/${t}_fuzzer" "$work" "$here/tests/fuzz/corpus/$t" \
    -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/fuzz-work/crash-$t-" -print_final_stats=1 2>&1 |
    grep -E "^(stat::|==|SUMMARY|Done|INFO: seed)|property does not hold|ERROR" || true
done

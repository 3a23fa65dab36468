#!/usr/bin/env bash
# make demo in the terminal: both tools run on the copy of the sample site, every page
# comes back, and nothing is left in the temporary folder. The sample site ships
# every image its pages name.
# Usage: demo_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
top=$1 build=$2
scratch=$(mktemp -d /tmp/tovarine-demo-test-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# Image sources of each page, read in its code page (the chapters are Shift-JIS), must
# name files beside it; file names are in UTF-8, as a browser asks for them.
while IFS= read -r -d '' page; do
  while IFS= read -r src; do
    [[ -f $(dirname "$page")/$src ]] || fail "$page names $src, which the sample site lacks"
  done < <(iconv -f CP932 -t UTF-8 "$page" | grep -io '<img [^>]*src="[^"]*"' | sed 's/.*src="//I; s/"$//')
done < <(find "$top/examples" -name '*.html' -print0)

mkdir "$scratch/tmp"
log=$scratch/demo.log
TMPDIR=$scratch/tmp TOVARINE_UI=tty DISPLAY= "$top/scripts/demo.sh" "$build" >"$log" 2>&1 ||
  { cat "$log"; fail "the demo ended with $?"; }
leftover=$(find "$scratch/tmp" -mindepth 1 -print -quit)
[[ -z $leftover ]] || fail "the demo left $leftover behind"
grep -q DIFFERS "$log" && { cat "$log"; fail "a page did not come back"; }
[[ $(grep -c ': identical\|: one blank line added' "$log") -eq 6 ]] ||
  { cat "$log"; fail "not all six pages were compared"; }
echo "demo: all passed"

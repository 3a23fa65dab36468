#!/usr/bin/env bash
# Two runs of a tool on one big page at once, as when the same pages are dropped twice.
# The second run starts at several moments of the first one's work: at once, when the
# first has begun its copy, when the copy is whole (and being flushed), and when the
# first has begun to write the page anew. Whatever the
# moment, the page ends whole (as it was, or rewritten once), no copy is left, and a
# run that found the page in use says so and leaves it alone.
# Usage: two_runs.sh ADD_PROGRAM REMOVE_PROGRAM
# TOVARINE_BIG_PAGE_MB sets the size of the page (64 unless set), TOVARINE_TRIES how
# often each moment is tried (3 unless set).
set -uo pipefail
add=$1 del=$2
big_mb=${TOVARINE_BIG_PAGE_MB:-64}
tries=${TOVARINE_TRIES:-3}
export TOVARINE_UI=tty LC_ALL=C LANG=C
work=$(mktemp -d "${TMPDIR:-/tmp}/tovarine-two-runs-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL [$case_name]: $*"; failures=$((failures + 1)); }

# The page links only to n.html, so no box is shown for it.
{
  printf '<html><head></head>\r\n<body>\r\n<a href="n.html">next</a>\r\n'
  yes '<p>Some text of a page that is long enough to matter.</p>' | head -c $((big_mb * 1000000))
  printf '</body></html>\r\n'
} >"$work/orig.html"
printf '<html><body><img src="a.gif"><img src="b.gif"></body></html>\r\n' >"$work/n.html"

# What each tool makes of the page when it runs alone.
cp "$work/orig.html" "$work/page.html"
(cd "$work" && "$add" page.html </dev/null >/dev/null 2>&1)
cp "$work/page.html" "$work/added.html"
(cd "$work" && "$del" page.html </dev/null >/dev/null 2>&1)
cp "$work/page.html" "$work/removed.html"
cmp -s "$work/orig.html" "$work/added.html" && { echo "FAIL: the add tool did not convert the page"; exit 1; }

# Waits until the first run (pid $1) on a page of $3 bytes has reached the moment $2,
# or has ended.
wait_for() {
  local pid=$1 moment=$2 bytes=$3
  while kill -0 "$pid" 2>/dev/null; do
    case $moment in
      at-once) return ;;
      copying) [[ -n $(compgen -G "$work/*.tmp") ]] && return ;;
      copied) local copy=$(compgen -G "$work/*.tmp")
        [[ -n $copy && $(stat -c %s "$copy" 2>/dev/null || echo 0) -eq $bytes ]] && return ;;
      writing)
        [[ -n $(compgen -G "$work/*.tmp") && $(stat -c %s "$work/page.html" 2>/dev/null || echo "$bytes") -lt $bytes ]] && return ;;
    esac
  done
}

# two_runs TOOL BEFORE AFTER MOMENT: both runs on page.html, which holds BEFORE.
two_runs() {
  local tool=$1 before=$2 after=$3 moment=$4
  cp "$work/$before" "$work/page.html"
  (cd "$work" && exec "$tool" page.html </dev/null >first.out 2>first.log) &
  local pid=$!
  wait_for $pid "$moment" "$(stat -c %s "$work/$before")"
  (cd "$work" && "$tool" page.html </dev/null >second.out 2>second.log)
  wait $pid

  if cmp -s "$work/page.html" "$work/$after"; then
    [[ $(cat "$work/first.log" "$work/second.log" | grep -c " : OK\.") -eq 1 ]] ||
      fail "the page was rewritten, but not one run said OK"
  elif cmp -s "$work/page.html" "$work/$before"; then
    grep -q " : OK\." "$work/first.log" "$work/second.log" && fail "a run said OK, but the page is as it was"
  else
    fail "the page is neither as it was nor rewritten ($(stat -c %s "$work/page.html") bytes, $(head -c 1000000 "$work/page.html" | tr -cd '\0' | wc -c) NULs in its first MB)"
  fi
  [[ -z $(compgen -G "$work/*.tmp") ]] || fail "a temporary copy was left: $(ls "$work"/*.tmp)"
  rm -f "$work"/*.tmp
  local run
  for run in first second; do
    if grep -q "in use by another run" "$work/$run.log"; then
      grep -q "in use by another run (no convert)" "$work/$run.log" || fail "the $run run's line does not end (no convert)"
      grep -qF "Page in use by another run : page.html" "$work/$run.out" || fail "the $run run did not say so on standard output"
      grep -q "done\." "$work/$run.log" || fail "the $run run did not end its batch"
    fi
  done
  # Once the first run has made its copy, it holds the page until it is done with it:
  # the second run finds it in use, or finds it done.
  if [[ $moment != at-once ]]; then
    grep -q "in use by another run\|Tovarine already" "$work/second.log" ||
      fail "the second run took a page that the first was rewriting"
  fi
}

for moment in at-once copying copied writing; do
  for ((try = 1; try <= tries; try++)); do
    case_name="add tool, the second run $moment, try $try"
    echo "-- $case_name"
    two_runs "$add" orig.html added.html "$moment"
    case_name="remove tool, the second run $moment, try $try"
    echo "-- $case_name"
    two_runs "$del" added.html removed.html "$moment"
  done
done

echo "$failures failures"
[[ $failures -eq 0 ]]

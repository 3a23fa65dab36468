#!/usr/bin/env bash
# One run per page under Wine, with two real processes: while another process holds a
# page's lock, as a run of either tool does while it works on the page, each .exe
# leaves that page as it is, says so on standard output, goes on with its next page, and
# ends with exit code 1.
# Usage: two_runs_wine.sh HOLDER WIN_ADD WIN_DEL
# Runs inside scripts/wine-session.sh (display, prefix and wineserver).
set -euo pipefail
holder=$(realpath "$1")
declare -A exe=([add]=$(realpath "$2") [remove]=$(realpath "$3"))
[[ -n "${DISPLAY:-}" && -n "${WINEPREFIX:-}" ]] || {
  echo "two_runs_wine.sh: run it through scripts/wine-session.sh" >&2
  exit 2
}
export WINEDEBUG=-all LC_ALL=C.UTF-8 LANG=C.UTF-8
work=$(mktemp -d /tmp/tovarine-wine-two-runs-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
  echo "FAILED [$tool]: $*" >&2
  failures=$((failures + 1))
}

# A page with one link (no box to answer), a page of ours, the next page.
printf '<html><body>\r\n<a href="n.html">next</a>\r\n</body></html>\r\n' >plain.orig
printf '<!-- Tovarine insert -->\n<script>function preloadNext() {}</script>\n<body onLoad="preloadNext()">' >ours.orig
printf '<img src="a.gif">' >n.html
declare -A start=([add]=plain.orig [remove]=ours.orig)

for tool in add remove; do
  cp "${start[$tool]}" page.html
  cp "${start[$tool]}" other.html
  rm -f hold.in && mkfifo hold.in
  wine "$holder" page.html <hold.in >hold.out 2>/dev/null &
  holder_pid=$!
  exec 3>hold.in  # the holder reads until this end is closed
  for _ in $(seq 1 600); do
    grep -q held hold.out && break
    kill -0 $holder_pid 2>/dev/null || break
    sleep 0.1
  done
  if grep -q '^held' hold.out; then
    # Not handed the holder's input: a Wine service that the run starts would keep it open.
    # A page left alone with a failure line makes the run's exit code 1.
    code=0
    timeout 120 wine "${exe[$tool]}" page.html other.html >run.out 2>/dev/null 3>&- || code=$?
    [[ $code -eq 1 ]] || fail "exit code $code, not 1"
    # Windows ends the printed lines with CR LF.
    tr -d '\r' <run.out | grep -qxF "Page in use by another run : page.html" || fail "it did not say the page is in use: $(cat run.out)"
    cmp -s page.html "${start[$tool]}" || fail "it wrote the page that another process held"
    cmp -s other.html "${start[$tool]}" && fail "it did not go on with the next page"
    [[ -z $(compgen -G "*.tmp") ]] || fail "a temporary copy was left"
  else
    fail "the holder could not lock the page: $(cat hold.out)"
  fi
  exec 3>&-
  # The holder ends at the end of its input; a bound, so that the suite cannot hang.
  for _ in $(seq 1 300); do
    kill -0 $holder_pid 2>/dev/null || break
    sleep 0.1
  done
  kill $holder_pid 2>/dev/null && fail "the holder did not end"
  wait $holder_pid || fail "the holder ended with $?"
done
[[ $failures -eq 0 ]] && echo "two runs under Wine: all passed"
[[ $failures -eq 0 ]]

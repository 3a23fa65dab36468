#!/usr/bin/env bash
# The benchmark of make bench: the tools as a user runs them, on pages made here, each
# case beside its yardstick, all from one run (the commands of a case take turns, so a
# busy machine weighs on both alike). Prints a table with the ratio and its target.
# Usage: bench.sh BUILD WINBUILD        BENCH_RUNS sets the runs per command (5).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
winbuild=$(cd "$2" 2>/dev/null && pwd || echo "$2")
runs=${BENCH_RUNS:-5}
timed=$build/tests/run_timed
make_page=$build/tests/make_page
add=$build/addTovarineLite
del=$build/delTovarineLite
export LC_ALL=C LANG=C

work=$(mktemp -d "${TMPDIR:-/tmp}/tovarine-bench-XXXXXX")
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work" "${shm:-}"
}
trap cleanup EXIT

# make_site DIR: the pages of every case, a next page with two images, and the added
# form of the big page (what the remove tool starts from).
make_site() {
  mkdir -p "$1"
  "$make_page" 33554432 "$1/big.html"
  "$make_page" 0 "$1/one.html"
  printf '<html><body><img src="a.gif"><img src="b.gif"></body></html>\r\n' >"$1/next.html"
  cp "$1/big.html" "$1/added.html"
  (cd "$1" && TOVARINE_UI=tty "$add" added.html </dev/null >/dev/null 2>&1)
}

printf '%-46s %10s   %-24s %6s  %s\n' "case" "time" "yardstick" "ratio" "target"
row() {  # name, value, yardstick text, ratio, limit
  local verdict=within
  awk -v r="$4" -v l="$5" 'BEGIN { exit !(r <= l) }' || verdict=OVER
  printf '%-46s %10s   %-24s %6.2f  <= %s %s\n' "$1" "$2" "$3" "$4" "$5" "$verdict"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
field() { sed -n "${1}p" | cut -d' ' -f"$2"; }

# The yardstick writes the same two files as a tool does (the copy, then the page made
# from it) and flushes each to the disk, as the tools do.
yardstick="cp big.html copy.html && sync copy.html && sed s/body/BODY/ copy.html >out.html && sync out.html"

# ---- the terminal mode, on the disk and in memory ----
terminal_rows() {  # DIR LABEL
  local dir=$1 label=$2 out
  out=$(cd "$dir" && "$timed" "$runs" \
    "" "$yardstick" \
    "cp big.html w.html" "TOVARINE_UI=tty $add w.html" \
    "cp added.html w.html" "TOVARINE_UI=tty $del w.html")
  local base add_s del_s
  base=$(field 1 1 <<<"$out"); add_s=$(field 2 1 <<<"$out"); del_s=$(field 3 1 <<<"$out")
  row "add tool, terminal, 32 MB page$label" "${add_s} s" "cp + sed, flushed ${base} s" "$(ratio "$add_s" "$base")" 1.1
  row "remove tool on the added page$label" "${del_s} s" "cp + sed, flushed ${base} s" "$(ratio "$del_s" "$base")" 0.9
}
make_site "$work/disk"
terminal_rows "$work/disk" ""
if [[ -d /dev/shm && -w /dev/shm ]]; then
  shm=$(mktemp -d /dev/shm/tovarine-bench-XXXXXX)
  make_site "$shm"
  terminal_rows "$shm" " (memory)"
  rm -rf "$shm"
fi

# ---- peak memory: a 1 KB page against a 100 MB one ----
"$make_page" 1024 "$work/disk/small.html"
"$make_page" 104857600 "$work/disk/huge.html"
out=$(cd "$work/disk" && "$timed" 1 \
  "cp small.html w.html" "TOVARINE_UI=tty $add w.html" \
  "cp huge.html w.html" "TOVARINE_UI=tty $add w.html")
small_kb=$(field 1 2 <<<"$out"); huge_kb=$(field 2 2 <<<"$out")
row "peak memory, 100 MB page (less 1 KB page)" "$((huge_kb - small_kb)) KB" "1 KB page ${small_kb} KB" \
  "$(ratio "$((huge_kb - small_kb))" 1024)" "1.0 MB"
rm -f "$work/disk/huge.html"

# ---- the window on a virtual display: what the page costs beyond the fixed start,
# pause and closing wait, against the same in the terminal ----
if command -v Xvfb >/dev/null; then
  Xvfb -displayfd 9 -screen 0 800x600x24 -nolisten tcp 9>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
  out=$(cd "$work/disk" && DISPLAY=:$(head -1 "$work/display") "$timed" "$runs" \
    "cp one.html w.html" "TOVARINE_UI=gui $add w.html" \
    "cp big.html w.html" "TOVARINE_UI=gui $add w.html" \
    "cp one.html w.html" "TOVARINE_UI=tty $add w.html" \
    "cp big.html w.html" "TOVARINE_UI=tty $add w.html")
  w1=$(field 1 1 <<<"$out"); w32=$(field 2 1 <<<"$out"); t1=$(field 3 1 <<<"$out"); t32=$(field 4 1 <<<"$out")
  page_window=$(awk -v a="$w32" -v b="$w1" 'BEGIN { printf "%.4f", a - b }')
  page_tty=$(awk -v a="$t32" -v b="$t1" 'BEGIN { printf "%.4f", a - b }')
  row "window (Xvfb), 32 MB page, less a 1-line page" "${page_window} s" "terminal ${page_tty} s" \
    "$(ratio "$page_window" "$page_tty")" 1.1
else
  echo "window: skipped, Xvfb is not installed"
fi

# ---- what flushing every page to disk costs: a series of 1,000 small pages, against
# the same run with every flush made a no-op (eatmydata) ----
if command -v eatmydata >/dev/null; then
  mkdir -p "$work/series/orig"
  pages=()
  for i in $(seq 0 999); do
    printf '<html><head><title>p%d</title></head>\r\n<body>\r\n<p>Page %d.</p>\r\n<a href="p%d.html">next</a>\r\n</body></html>\r\n' \
      "$i" "$i" "$((i + 1))" >"$work/series/orig/p$i.html"
    pages+=("p$i.html")
  done
  printf '<html><body><img src="a.gif"></body></html>\r\n' >"$work/series/orig/p1000.html"
  out=$(cd "$work/series" && "$timed" 3 \
    "cp orig/*.html ." "TOVARINE_UI=tty $add ${pages[*]}" \
    "cp orig/*.html ." "TOVARINE_UI=tty eatmydata $add ${pages[*]}")
  durable=$(field 1 1 <<<"$out"); unflushed=$(field 2 1 <<<"$out")
  printf '%-46s %10s   %-24s %6.2f  (the cost of the flushes)\n' "1,000 small pages, each flushed to disk" \
    "${durable} s" "not flushed ${unflushed} s" "$(ratio "$durable" "$unflushed")"
else
  echo "flush cost: skipped, eatmydata is not installed"
fi

# ---- the Windows program under Wine: a 2 MB page against a 1-line page ----
if [[ -f $winbuild/addTovarineLite.exe ]] && command -v wine >/dev/null; then
  "$make_page" 2097152 "$work/disk/two.html"
  exe=$winbuild/addTovarineLite.exe
  out=$(cd "$work/disk" && "$top/scripts/wine-session.sh" "$winbuild" "$timed" "$runs" \
    "cp one.html w.html" "wine $exe w.html" \
    "cp two.html w.html" "wine $exe w.html" 2>/dev/null)
  one=$(field 1 1 <<<"$out"); two=$(field 2 1 <<<"$out")
  row "Windows add tool (Wine), 2 MB page" "${two} s" "1-line page ${one} s" "$(ratio "$two" "$one")" 1.5
else
  echo "Windows under Wine: skipped, $winbuild/addTovarineLite.exe or wine is missing"
fi

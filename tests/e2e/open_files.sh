#!/usr/bin/env bash
# Nothing is carried from page to page: a batch of 1,023 pages (the most a command line
# takes) runs under a limit of 64 open files, and each page comes out as the tool writes
# it when it is given that page alone. The pages are of the shapes that read a file
# again: L.html, whose block would give it another encoding (it is written anew from its
# copy, and stays as it was), given 511 times, and copies of V.html, whose second body
# tag holds a quote that never closes (the look-ahead reads the page again). Both tools,
# as whoever runs the tests and, when that is root, as an ordinary user as well.
# Usage: open_files.sh ADD_PROGRAM REMOVE_PROGRAM
set -uo pipefail
add=$(realpath "$1") del=$(realpath "$2")
export TOVARINE_UI=tty LC_ALL=C LANG=C
# Where flushing to disk costs nothing, when there is such a place.
base=${TMPDIR:-/tmp}
[[ -d /dev/shm && -w /dev/shm ]] && base=/dev/shm
root=$(mktemp -d "$base/tovarine-open-files-XXXXXX")
trap 'rm -rf "$root"' EXIT
chmod 755 "$root"
failures=0
fail() { echo "FAIL [$who]: $*"; failures=$((failures + 1)); }

users=(self)
if [[ $(id -u) -eq 0 ]]; then
  command -v setpriv >/dev/null || { echo "open_files.sh: setpriv is missing (sudo apt-get install util-linux)" >&2; exit 1; }
  users+=(nobody)
fi

l_page=$'<a href="V.html">V</a><meta charset=SJIS<body>\n'
v_page=$'<a href="L.html">L</a>\n<body>\n<body title="x>\n'

# site DIR: L.html, V.html and the 511 copies of V.html.
site() {
  mkdir -p "$1"
  printf '%s' "$l_page" >"$1/L.html"
  printf '%s' "$v_page" >"$1/V.html"
  for i in $(seq -w 1 511); do printf '%s' "$v_page" >"$1/V$i.html"; done
}

# OK to every "already removed" box of L.html.
answers="$root/answers"
yes o | head -n 1100 >"$answers"

# run_tool USER DIR TOOL PAGE...: the tool in DIR with at most 64 files open.
run_tool() {
  local user=$1 dir=$2 tool=$3
  shift 3
  local through=()
  [[ $user == nobody ]] && through=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  (cd "$dir" && "${through[@]}" bash -c 'ulimit -n 64 && exec "$@"' tool "$tool" "$@" \
    <"$answers" >"$dir.out" 2>"$dir.log")
}

# The pages of the batch: L.html and a copy of V.html by turns, then V.html.
batch=()
for i in $(seq -w 1 511); do batch+=(L.html "V$i.html"); done
batch+=(V.html)
[[ ${#batch[@]} -eq 1023 ]] || { echo "open_files.sh: the batch is not of 1,023 pages" >&2; exit 1; }

for who in "${users[@]}"; do
  work="$root/$who"
  mkdir -p "$work"
  [[ $who == nobody ]] && chown 65534:65534 "$work"
  as() { [[ $who == nobody ]] && chown -R 65534:65534 "$@"; true; }
  # What each tool writes for each page alone, from the pages as they were.
  for page in L.html V.html; do
    site "$work/alone-$page"
    as "$work/alone-$page"
    run_tool "$who" "$work/alone-$page" "$add" "$page"
    cp "$work/alone-$page/$page" "$work/added-$page"
    run_tool "$who" "$work/alone-$page" "$del" "$page"
    cp "$work/alone-$page/$page" "$work/removed-$page"
  done
  grep -q 'onLoad="preloadNext()">' "$work/added-V.html" || fail "V.html alone gets no block"
  cmp -s "$work/added-L.html" <(printf '%s' "$l_page") || fail "L.html alone is not written as it was"

  site "$work/batch"
  as "$work/batch"
  run_tool "$who" "$work/batch" "$add" "${batch[@]}" || fail "add tool exit code $?"
  grep -q "Cannot" "$work/batch.out" && fail "the add tool failed: $(head -3 "$work/batch.out")"
  grep -q "^done\." "$work/batch.log" || fail "the add batch did not run to its end"
  [[ $(grep -c ' : OK\.' "$work/batch.log") -eq 512 ]] || fail "not every V page converted"
  cmp -s "$work/batch/L.html" "$work/added-L.html" || fail "L.html in the batch differs from L.html alone"
  for page in V.html V{001..511}.html; do
    cmp -s "$work/batch/$page" "$work/added-V.html" || { fail "$page in the batch differs from V.html alone"; break; }
  done
  ls "$work/batch" | grep -q '\.tmp$' && fail "temporary copies left: $(ls "$work/batch" | grep '\.tmp$' | head -3)"

  run_tool "$who" "$work/batch" "$del" "${batch[@]}" || fail "remove tool exit code $?"
  grep -q "^done\." "$work/batch.log" || fail "the remove batch did not run to its end"
  grep -q "Cannot" "$work/batch.out" && fail "the remove tool failed: $(head -3 "$work/batch.out")"
  cmp -s "$work/batch/L.html" "$work/removed-L.html" || fail "L.html taken back in the batch differs from alone"
  for page in V.html V{001..511}.html; do
    cmp -s "$work/batch/$page" "$work/removed-V.html" || { fail "$page taken back in the batch differs from alone"; break; }
  done
done

echo "$failures failures"
[[ $failures -eq 0 ]]

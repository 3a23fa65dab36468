#!/usr/bin/env bash
# The real programs under strace, which makes the system fail one call of theirs on a
# page, or on its copy: the nth call of a kind, for every n until the run makes no
# more such calls. After each run the page is as it was, or as a clean run writes it,
# or its copy is kept whole and named on standard output; every copy left is named.
# Usage: injected_faults.sh ADD_PROGRAM REMOVE_PROGRAM
set -uo pipefail
add=$(realpath "$1") del=$(realpath "$2")
export TOVARINE_UI=tty LC_ALL=C LANG=C
# The sanitizer build's leak check cannot run under ptrace; every other check does.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
command -v strace >/dev/null || { echo "injected_faults.sh: strace is missing (sudo apt-get install strace)" >&2; exit 1; }
root=$(mktemp -d "${TMPDIR:-/tmp}/tovarine-inject-XXXXXX")
trap 'rm -rf "$root"' EXIT
failures=0 runs=0 lost=0
fail() { echo "FAIL [$*]"; failures=$((failures + 1)); }

site() {
  rm -rf "$root/s"
  mkdir "$root/s"
  cp "$root/p1.$1" "$root/s/p1.html"
  printf '<html><body><img src="a.gif"></body></html>\r\n' >"$root/s/p2.html"
  : >"$root/s/a.gif"
}
printf '<html><head></head>\r\n<body>\r\n<a href="p2.html">next</a>\r\n</body></html>\r\n' >"$root/p1.orig"
# What clean runs write: the page with the block, and the page given back.
site orig
(cd "$root/s" && "$add" p1.html </dev/null >/dev/null 2>&1)
cp "$root/s/p1.html" "$root/p1.added"
(cd "$root/s" && "$del" p1.html </dev/null >/dev/null 2>&1)
cp "$root/s/p1.html" "$root/p1.removed"
grep -q preloadNext "$root/p1.added" || fail "the clean run added no block"

# sweep TOOL BEFORE AFTER CALL PATH: fails the nth CALL on PATH for n = 1, 2, ...
sweep() {
  local tool=$1 before=$2 after=$3 call=$4 path=$5 n
  for ((n = 1; ; n++)); do
    site "$before"
    (cd "$root/s" && strace -f -qq -o "$root/trace" -e trace="$call" -e inject="$call":error=EIO:when=$n \
      -P "$path" "$tool" p1.html </dev/null >"$root/out" 2>"$root/log")
    grep -q INJECTED "$root/trace" || { echo "   $(basename "$tool") $call on $path: $((n - 1)) runs"; break; }
    runs=$((runs + 1))
    local name="$(basename "$tool") $call #$n on $path"
    if ! cmp -s "$root/s/p1.html" "$root/p1.$before" && ! cmp -s "$root/s/p1.html" "$root/p1.$after"; then
      local kept=no copy
      for copy in "$root"/s/*.tmp; do
        [[ -e $copy ]] && cmp -s "$copy" "$root/p1.$before" && grep -qF "is kept in : ${copy##*/}" "$root/out" && kept=yes
      done
      [[ $kept == yes ]] || { lost=$((lost + 1)); fail "$name: the page lost bytes and no copy is named"; }
    fi
    for copy in "$root"/s/*.tmp; do
      [[ -e $copy ]] && ! grep -qF " : ${copy##*/}" "$root/out" && fail "$name: ${copy##*/} is left unnamed"
    done
    ((n < 200)) || { fail "$name: the calls never end"; break; }
  done
}

for call in newfstatat openat read write ftruncate fsync close copy_file_range flock lseek; do
  sweep "$add" orig added "$call" p1.html
  sweep "$del" added removed "$call" p1.html
done
for call in unlink newfstatat openat; do
  sweep "$add" orig added "$call" addtov0.tmp
  sweep "$del" added removed "$call" deltov0.tmp
done
echo "$runs runs, each with one call failed; pages lost: $lost"
echo "$failures failures"
[[ $failures -eq 0 && $runs -gt 0 ]]

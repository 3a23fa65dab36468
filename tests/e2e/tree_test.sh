#!/usr/bin/env bash
# Converts the corpus of real pages (every folder dropped at once, every question
# answered "y") and the tag pages of the fixtures under C.UTF-8 and under a Shift-JIS
# locale, and the generated manual and the photo gallery of the fixtures with no answer at all, then reads each converted page as a browser does
# (tree_check.js): parse5 must build the original's tree but for our comment, our
# script and the body's onload, and node must run the block, asking for its images.
# Usage: tree_test.sh ADD_PROGRAM REPOSITORY
# Fails, naming what to install, when node or parse5 is missing: never passed unrun.
set -uo pipefail
add=$(realpath "$1") top=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/tovarine-tree-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
cannot_run() {
  echo "tree_test.sh: $*; the test cannot run" >&2
  exit 1
}
# Debian's node modules live in /usr/share/nodejs, which not every node searches.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
command -v node >/dev/null || cannot_run "no node installed (sudo apt-get install nodejs)"
node -e "require('parse5')" 2>/dev/null || cannot_run "no parse5 for node (sudo apt-get install node-parse5)"
[[ -d $top/tests/corpus/sjis && -f $top/tests/fixtures/relnext/manual.html && -f $top/tests/fixtures/gallery/index.html ]] || {
  echo "tree_test.sh: the corpus, the generated manual or the gallery is missing" >&2
  exit 1
}

# run_add LOCALE DIR PAGE...: the add tool in DIR, every question answered "y".
run_add() {
  local locale=$1 dir=$2
  shift 2
  (cd "$dir" && LOCPATH=$work LANG=$locale LC_ALL= TOVARINE_UI=tty "$add" "$@" < <(yes y) >/dev/null 2>&1)
}

# check LABEL ORIG CONVERTED MINIMUM: the pages that changed are read as a browser
# reads them; at least MINIMUM of them must have changed.
check() {
  local label=$1 orig=$2 converted=$3 minimum=$4
  (cd "$orig" && find . -type f \( -iname '*.htm' -o -iname '*.html' \) | sort) | while read -r page; do
    cmp -s "$orig/$page" "$converted/$page" || echo "${page#./}"
  done >"$work/changed"
  local count
  count=$(wc -l <"$work/changed")
  ((count >= minimum)) || fail "$label: $count pages converted, fewer than $minimum"
  ((count > 0)) || return
  node "$top/tests/e2e/tree_check.js" "$orig" "$converted" "$work/changed" >"$work/check.out" 2>&1 ||
    { cat "$work/check.out" >&2; fail "$label: pages that a browser reads otherwise (above)"; }
  echo "$label: $(tail -1 "$work/check.out")"
}

locales=(C.UTF-8)
# localedef warns that Shift-JIS is not ASCII-compatible and says so in its exit code.
if localedef -c -i ja_JP -f SHIFT_JIS "$work/ja_JP.SJIS" >/dev/null 2>&1 || [[ -d $work/ja_JP.SJIS ]]; then
  locales+=(ja_JP.SJIS)
else
  echo "no Shift-JIS locale could be built: the corpus is read under C.UTF-8 only"
fi

for locale in "${locales[@]}"; do
  mkdir -p "$work/$locale"
  cp -r "$top/tests/corpus" "$work/$locale/orig"
  cp -r "$top/tests/corpus" "$work/$locale/converted"
  while IFS= read -r -d '' dir; do
    pages=()
    while IFS= read -r -d '' page; do pages+=("${page##*/}"); done < <(
      find "$dir" -maxdepth 1 -type f \( -iname '*.htm' -o -iname '*.html' \) -print0 | sort -z)
    ((${#pages[@]} > 0)) && run_add "$locale" "$dir" "${pages[@]}"
  done < <(find "$work/$locale/converted" -type d -print0)
  # Each locale converts more than a hundred pages of the corpus today (133).
  check "corpus, $locale" "$work/$locale/orig" "$work/$locale/converted" 100
done

# The tag pages in one batch: the eleven whole ones are converted, the others left as
# they are (the browser reads no body tag in them; see the fixture's README).
for locale in "${locales[@]}"; do
  cp -r "$top/tests/fixtures/tags" "$work/tags-orig-$locale"
  cp -r "$top/tests/fixtures/tags" "$work/tags-$locale"
  run_add "$locale" "$work/tags-$locale" t{1..20}.html
  check "tag pages, $locale" "$work/tags-orig-$locale" "$work/tags-$locale" 11
  for i in 1 2 3 4 6 7 14 15 16; do
    cmp -s "$work/tags-orig-$locale/t$i.html" "$work/tags-$locale/t$i.html" || fail "$locale: t$i.html changed"
  done
done

# The generated manual in reading order, with no answer: its rel="next" links choose.
cp -r "$top/tests/fixtures/relnext" "$work/manual-orig"
cp -r "$top/tests/fixtures/relnext" "$work/manual"
(cd "$work/manual" && LANG=C.UTF-8 LC_ALL= TOVARINE_UI=tty "$add" manual.html node1.html node2.html node3.html \
  node4.html node5.html </dev/null >/dev/null 2>&1)
check "generated manual" "$work/manual-orig" "$work/manual" 5

# The photo gallery in order, with no answer: each slide but the last converts, by the
# batch's order and its links each way, and asks for the next slide's photo alone.
cp -r "$top/tests/fixtures/gallery" "$work/gallery-orig"
cp -r "$top/tests/fixtures/gallery" "$work/gallery"
(cd "$work/gallery" && LANG=C.UTF-8 LC_ALL= TOVARINE_UI=tty "$add" index.html slide0{1..8}.html </dev/null \
  >/dev/null 2>&1)
TREE_ASKED=$work/asked check "photo gallery" "$work/gallery-orig" "$work/gallery" 8
expected=$(printf 'index.html photos/photo01.gif\n'; for i in 1 2 3 4 5 6 7; do
  printf 'slide0%d.html photos/photo0%d.gif\n' "$i" $((i + 1)); done)
[[ $(sort "$work/asked" 2>/dev/null) == "$expected" ]] ||
  fail "the gallery's blocks asked for"$'\n'"$(cat "$work/asked" 2>/dev/null)"$'\n'"instead of"$'\n'"$expected"

((failures == 0)) || exit 1
echo "trees: all passed"

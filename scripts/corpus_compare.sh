#!/usr/bin/env bash
# Runs two builds of the tools over the corpus of real pages as a user drops them, and
# tells what each wrote: per page converted or not, the next page and the rule that chose
# it, the bytes after the add tool, and whether the remove tool gave the page back.
# Not a test: a measurement for comparing two builds.
#
# Usage: corpus_compare.sh [-y] OLD_BUILD NEW_BUILD OUT_DIR
#   -y                    the add tool's questions all answered "y" (the remove tool's input
#                         stays empty): the block goes into many more pages
#   OLD_BUILD, NEW_BUILD  build folders holding addTovarineLite and delTovarineLite
#   OUT_DIR               scratch folder (emptied); the report is OUT_DIR/report.txt
#
# Each locale (C.UTF-8, ja_JP.SJIS built with localedef in OUT_DIR) and each build:
#   pages   each folder's *.htm and *.html pages (any case, in byte order) in one run
#           started in that folder;
#   folder  (the new build only) each site of the corpus (tests/corpus/GROUP/SITE) given
#           as a folder.
# The tools run in the terminal with standard input empty and TOVARINE_NEXT unset, so
# every question takes No and every box its OK.
set -uo pipefail
answer=
[[ ${1:-} == -y ]] && answer=y && shift
(($# == 3)) || { sed -n '7,12p' "$0" >&2; exit 2; }
old=$(realpath "$1") new=$(realpath "$2") out=$3 top=$(realpath "$(dirname "$0")/..")
corpus=$top/tests/corpus
for build in "$old" "$new"; do
  [[ -x $build/addTovarineLite && -x $build/delTovarineLite ]] || { echo "no tools in $build" >&2; exit 2; }
done
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 2; }
rm -rf "$out" && mkdir -p "$out" && out=$(realpath "$out")

locales=(C.UTF-8)
# localedef warns that Shift-JIS is not ASCII-compatible and says so in its exit code.
if localedef -c -i ja_JP -f SHIFT_JIS "$out/ja_JP.SJIS" >/dev/null 2>&1 || [[ -d $out/ja_JP.SJIS ]]; then
  locales+=(ja_JP.SJIS)
else
  echo "no Shift-JIS locale could be built: C.UTF-8 only" >&2
fi

# tool LOCALE PROGRAM LOG ARG...: one run in the current folder, as a user in a terminal.
tool() {
  local locale=$1 program=$2 log=$3
  shift 3
  if [[ -n $answer && $program == */addTovarineLite ]]; then
    yes "$answer" | run "$locale" "$program" "$log" "$@"
  else
    run "$locale" "$program" "$log" "$@" </dev/null
  fi
}

# run LOCALE PROGRAM LOG ARG...: the program with the terminal's environment, its exit
# code into LOG.rc.
run() {
  local locale=$1 program=$2 log=$3
  shift 3
  env -u TOVARINE_NEXT LOCPATH="$out" LANG="$locale" LC_ALL= TOVARINE_UI=tty \
    timeout 600 "$program" "$@" >"$log.out" 2>"$log.err"
  echo $? >"$log.rc"
}

# by_pages LOCALE PROGRAM TREE LOGS: one run per folder of TREE with its pages.
by_pages() {
  local locale=$1 program=$2 tree=$3 logs=$4 dir pages
  while IFS= read -r dir; do
    pages=$(cd "$tree/$dir" && LC_ALL=C bash -c 'shopt -s nullglob nocaseglob; for p in *.htm *.html; do
      [[ -f $p ]] && printf "%s\n" "$p"; done' | LC_ALL=C sort)
    [[ -n $pages ]] || continue
    mkdir -p "$logs/$dir"
    printf '%s\n' "$pages" >"$logs/$dir/pages"
    mapfile -t list <<<"$pages"
    (cd "$tree/$dir" && tool "$locale" "$program" "$logs/$dir/run" "${list[@]}")
  done < <(cd "$tree" && find . -type d | LC_ALL=C sort)
}

# by_folder LOCALE PROGRAM TREE LOGS: each site given as a folder, from its group's folder.
by_folder() {
  local locale=$1 program=$2 tree=$3 logs=$4 site
  while IFS= read -r site; do
    mkdir -p "$logs/${site%/*}"
    (cd "$tree/${site%/*}" && tool "$locale" "$program" "$logs/$site" "${site##*/}")
  done < <(cd "$tree" && find . -mindepth 2 -maxdepth 2 -type d | LC_ALL=C sort)
}

for locale in "${locales[@]}"; do
  for run in old:pages new:pages new:folder; do
    build=${run%%:*} order=${run#*:}
    dir=$out/$locale/$build-$order
    program=$old
    [[ $build == new ]] && program=$new
    echo "$locale $build $order ..." >&2
    mkdir -p "$dir"
    cp -r "$corpus" "$dir/tree"
    "by_$order" "$locale" "$program/addTovarineLite" "$dir/tree" "$dir/add"
    cp -r "$dir/tree" "$dir/added"
    "by_$order" "$locale" "$program/delTovarineLite" "$dir/tree" "$dir/del"
    mv "$dir/tree" "$dir/removed"
  done
done
python3 "$top/scripts/corpus_compare.py" "$corpus" "$out" "${locales[@]}" | tee "$out/report.txt"

#!/usr/bin/env bash
# Pages under Japanese folders as deep as a Windows user's own (…\ホームページ\写真集\2026年\…),
# under Wine with code page 1252 and with 932: a page whose whole path is 120 characters
# (more than 259 bytes of UTF-8) and one of 300 (more than MAX_PATH, the classic calls'
# limit). Each is converted, once given by its whole path and once relative to the
# current folder, and the remove tool gives it back byte for byte.
# Usage: long_paths_wine.sh WIN_ADD WIN_DEL
# Runs inside scripts/wine-session.sh (display, prefix and wineserver).
set -euo pipefail
add=$(realpath "$1") del=$(realpath "$2")
[[ -n "${DISPLAY:-}" && -n "${WINEPREFIX:-}" ]] || {
  echo "long_paths_wine.sh: run it through scripts/wine-session.sh" >&2
  exit 2
}
export WINEDEBUG=-all LC_ALL=C.UTF-8 LANG=C.UTF-8  # ${#name} counts characters
work=$(mktemp -d /tmp/tovarine-wine-long-XXXXXX)
trap 'rm -rf "$work"' EXIT
localedef -i ja_JP -f UTF-8 "$work/ja_JP.UTF-8" >/dev/null 2>&1 || [[ -d $work/ja_JP.UTF-8 ]] || {
  echo "long_paths_wine.sh: cannot build the ja_JP.UTF-8 locale" >&2
  exit 1
}
failures=0
fail() {
  echo "FAILED [$where]: $*" >&2
  failures=$((failures + 1))
}

page_name=表紙.html
printf '<html><head><meta charset="utf-8"></head>\r\n\r\n<body>\r\n<a href="次.html">次へ</a>\r\n</body></html>\r\n' >"$work/page.orig"

# The folder under $1 in which $page_name has a Windows path (Z:, the folders with "\")
# of $2 characters.
deep_folder() {
  local dir=$1 names=(ホームページ 写真集 2026年 春の旅 京都の寺 嵐山 竹林の道) i=0 name
  local rest=$(($2 - 2 - ${#dir} - 1 - ${#page_name}))
  while ((rest > 0)); do
    name=${names[i % ${#names[@]}]}
    if ((rest - ${#name} - 1 < 2)); then name=$(printf 'あ%.0s' $(seq $((rest - 1)))); fi
    dir="$dir/$name"
    rest=$((rest - ${#name} - 1))
    i=$((i + 1))
  done
  echo "$dir"
}

# The locale from which Wine takes the code page.
locale_of() {
  case $1 in
    1252) echo "LC_ALL=C.UTF-8 LANG=C.UTF-8" ;;
    932) echo "LOCPATH=$work LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8" ;;
  esac
}

# The count line of one converted page, in the system's language and code page.
count_line_of() {
  case $1 in
    1252) echo "1 converted, 0 not converted." ;;
    932) echo "変換 1 件、未変換 0 件。" ;;
  esac
}

# run TOOL PAGE: the .exe on the page from $work; it must print no line but the count.
run() {
  (cd "$work" && timeout 120 env $(locale_of "$code_page") wine "$1" "$2") >"$work/run.out" 2>/dev/null ||
    fail "exit code $? from $(basename "$1") $2"
  local printed
  printed=$(iconv -f "$([[ $code_page == 932 ]] && echo CP932 || echo CP1252)" -t UTF-8 <"$work/run.out" | tr -d '\r')
  [[ $printed == "$(count_line_of "$code_page")" ]] || fail "it printed: $printed"
}

for code_page in 1252 932; do
  for length in 120 300; do
    for form in whole relative; do
      where="code page $code_page, $length characters, $form path"
      dir=$(deep_folder "$work/cp$code_page-$form" "$length")
      mkdir -p "$dir"
      cp "$work/page.orig" "$dir/$page_name"
      printf '<html><head><meta charset="utf-8"></head><body><img src="写真.gif"></body></html>\r\n' >"$dir/次.html"
      printf 'GIF89a' >"$dir/写真.gif"
      windows="Z:${dir//\//\\}\\$page_name"
      [[ ${#windows} -eq $length ]] || fail "the page's path is ${#windows} characters"
      if [[ $form == whole ]]; then given=$windows; else given=${windows#Z:"${work//\//\\}"\\}; fi
      run "$add" "$given"
      grep -qF 'nextImg1.src="写真.gif";' "$dir/$page_name" && grep -qF 'onLoad="preloadNext()"' "$dir/$page_name" ||
        fail "the page was not converted: $(cat "$dir/$page_name")"
      [[ -z $(find "$dir" -name '*.tmp') ]] || fail "a temporary copy was left"
      run "$del" "$given"
      cmp -s "$dir/$page_name" "$work/page.orig" || fail "the remove tool did not give the page back"
      [[ -z $(find "$dir" -name '*.tmp') ]] || fail "a temporary copy was left"
      echo "$where: converted and taken back"
    done
  done
done
((failures == 0)) || { echo "$failures failures" >&2; exit 1; }
echo "long paths under Wine: all passed"

#!/usr/bin/env bash
# A GBK page and a Big5 page whose next page is in UTF-8, with sources that hold
# references, escapes and the bytes the block escapes right after multi-byte
# characters ("表&amp;1.gif": the last byte of 表 in UTF-8 leads a pair in GBK and
# Big5). The add tool converts both; each is served over HTTP on this machine and
# loaded in headless Chromium, which must ask for every image of the next page once,
# under the URL that Chromium itself asks for when it loads the next page, and show
# no script error.
# Usage: sources_browser_test.sh ADD_PROGRAM REPOSITORY
# Fails, naming what to install, when Chromium cannot run: never passed unrun.
set -uo pipefail
add=$(realpath "$1") top=$(realpath "$2")
fixtures=$top/tests/fixtures/browser-sources
[[ -f $fixtures/gbk.html && -f $fixtures/big5.html && -f $fixtures/next/p2.html ]] || {
  echo "sources_browser_test.sh: the fixtures are missing from $fixtures" >&2
  exit 1
}

work_prefix=sources
source "$(dirname "$0")/browser_lib.sh"

# The site. The images are made here, under the names the tool looks them up by and
# the names the browser asks for ("表\8.gif" is "表/8.gif" in an http URL): such
# names do not belong in the repository.
site=$work/site
mkdir -p "$site"
cp -r "$fixtures" "$site/s"
next=$site/s/next
mkdir -p "$next/表<" "$next/表" "$next/写真"
for name in '表&1.gif' 'é&2.gif' '表 3.gif' 'é 4.gif' '表写5.gif' '表</script>6.gif' '表"7.gif' '表\8.gif' \
  '表/8.gif' '表9.gif' '写真/表&10.gif'; do
  printf 'GIF89a\1\0\1\0\0\0\0;' >"$next/$name"
done
images=10  # the <img> tags of next/p2.html

cd "$site/s"
export TOVARINE_UI=tty LANG=C.UTF-8 LC_ALL=
unset LC_MESSAGES
# Each page has one link: the next page is taken without a question.
"$add" gbk.html big5.html </dev/null >"$work/add.out" 2>"$work/add.log" || fail "add tool exit code $?"
[[ $(grep -c ": OK\." "$work/add.log") -eq 2 ]] || { cat "$work/add.log" >&2; fail "not both pages converted"; }
# Every source names a file next to the next page, as the tool looks it up.
if grep -a "not found" "$work/add.out" >&2; then fail "sources reported missing (above)"; fi

serve "$site"

# load PAGE: loads the page until the browser's virtual time has run out, and leaves
# in $work/requests the paths of next/ it asked for, other than pages, with the
# server's answers, one a line, sorted.
load() {
  local seen
  seen=$(wc -l <"$work/server.log")
  browse "s/$1"
  tail -n +"$((seen + 1))" "$work/server.log" | grep -ao '"GET /s/next/[^ ]* HTTP/1\.[01]" [0-9]*' |
    sed -e 's/^"GET //' -e 's/ HTTP\/1\.[01]"//' | grep -v '\.html ' | sort >"$work/requests"
}

# What the next page's own <img> tags ask for: every image found, each once.
load next/p2.html
cp "$work/requests" "$work/expected"
[[ $(wc -l <"$work/expected") -eq $images ]] ||
  fail "next/p2.html: the browser asked for $(wc -l <"$work/expected") images, not $images"
if grep -v ' 200$' "$work/expected" >&2; then fail "next/p2.html: the images above were not served"; fi
[[ -z $(uniq -d "$work/expected") ]] || fail "next/p2.html: an image asked for twice"

for page in gbk.html big5.html; do
  grep -q 'onLoad="preloadNext()"' "$page" || fail "$page: no onLoad in the converted page"
  load "$page"
  diff -u "$work/expected" "$work/requests" >&2 ||
    fail "$page: the preload asked for other URLs than next/p2.html's images (diff above)"
done

finish "sources in the browser"

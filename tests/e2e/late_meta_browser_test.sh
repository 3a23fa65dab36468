#!/usr/bin/env bash
# A next page in Shift_JIS that names its encoding only after its first 1,024 bytes
# (tests/fixtures/encodings/sjis-late-meta.html, its image "表n.gif"): Chromium reads
# it in Shift_JIS. The add tool converts a page linking to it under a UTF-8 locale; in
# headless Chromium the converted page must preload the very URL that the next page
# itself asks for, and the image must be there. A page that names its encoding so late
# itself is left as it is, with the line that says why.
# Usage: late_meta_browser_test.sh ADD_PROGRAM REPOSITORY
# Fails, naming what to install, when Chromium cannot run: never passed unrun.
set -uo pipefail
add=$(realpath "$1") top=$(realpath "$2")
fixture=$top/tests/fixtures/encodings/sjis-late-meta.html
[[ -f $fixture ]] || {
  echo "late_meta_browser_test.sh: the fixture is missing: $fixture" >&2
  exit 1
}

work_prefix=late-meta
source "$(dirname "$0")/browser_lib.sh"

site=$work/site
mkdir -p "$site"
cp "$fixture" "$site/next.html"
cp "$fixture" "$site/late.html"
printf '<a href="next.html">n</a>\n' >>"$site/late.html"
cp "$site/late.html" "$work/late.before"
printf '<html><body><a href="next.html">n</a></body></html>\n' >"$site/page.html"
# The image is made here, under the name the browser asks for.
printf 'GIF89a\1\0\1\0\0\0\0;' >"$site/表n.gif"

cd "$site"
export TOVARINE_UI=tty LANG=C.UTF-8 LC_ALL=
unset LC_MESSAGES
"$add" page.html late.html </dev/null >"$work/add.out" 2>"$work/add.log"
[[ $(grep -c ": OK\." "$work/add.log") -eq 1 ]] || { cat "$work/add.log" >&2; fail "not page.html alone converted"; }
if grep -a "not found" "$work/add.out" >&2; then fail "the next page's image reported missing (above)"; fi
cmp -s "$work/late.before" late.html || fail "late.html was changed"
grep -q "Encoding named only after the first 1,024 bytes (Shift_JIS), page left as it is" "$work/add.out" ||
  { cat "$work/add.out" >&2; fail "no line says why late.html is left as it is"; }

serve "$site"

# load PAGE: the images the browser asked for, with the server's answers, sorted.
load() {
  local seen
  seen=$(wc -l <"$work/server.log")
  browse "$1"
  tail -n +"$((seen + 1))" "$work/server.log" | grep -ao '"GET /[^ ]*\.gif HTTP/1\.[01]" [0-9]*' |
    sed -e 's/^"GET //' -e 's/ HTTP\/1\.[01]"//' | sort >"$work/requests"
}

load next.html
cp "$work/requests" "$work/expected"
[[ $(cat "$work/expected") == "/%E8%A1%A8n.gif 200" ]] ||
  { cat "$work/expected" >&2; fail "next.html: the browser did not ask for 表n.gif alone"; }
load page.html
diff -u "$work/expected" "$work/requests" >&2 || fail "page.html: the preload asked for other URLs than next.html's image"

finish "a late declaration in the browser"

#!/usr/bin/env bash
# The remove tool on authors' pages, run as a user runs it (terminal mode, nothing on
# standard input): pages it never converted, whose comments begin like its marker or
# which show its block as text, stay byte for byte and are "already removed"; pages
# with such comments come back byte for byte from the add tool and the remove tool; a
# converted page whose onload the author extended keeps the author's statements.
# Usage: authors_pages.sh ADD_PROGRAM REMOVE_PROGRAM
set -uo pipefail
add=$1 del=$2
here=$(cd "$(dirname "$0")/../fixtures/removal" && pwd)
export TOVARINE_UI=tty LC_ALL=C LANG=C
work=$(mktemp -d "${TMPDIR:-/tmp}/tovarine-authors-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cp "$here"/*.html "$work/" && cd "$work" || exit 1
printf '<html><body><img src="a.gif"></body></html>\n' >next.html

untouched=(fan.html diary.html tutorial-xmp.html tutorial-textarea.html)
"$del" "${untouched[@]}" </dev/null >out 2>log || fail "remove tool exit code $? on pages it never converted"
for page in "${untouched[@]}"; do
  cmp -s "$page" "$here/$page" || fail "$page changed"
  grep -q "^$page : Tovarine already removed\.\$" <(tr -d '\r' <log) || fail "$page: no \"already removed\" line"
done
grep -q "4 already removed" log || fail "the count line: $(tail -1 log)"

for page in next-page-note.html hide-from-old-browsers.html; do
  "$add" "$page" <<<y >out 2>log || fail "add tool exit code $? on $page"
  grep -q "Tovarine insert" "$page" || fail "$page: no block added"
  "$del" "$page" </dev/null >out 2>log || fail "remove tool exit code $? on $page"
  cmp -s "$page" "$here/$page" || fail "$page did not come back byte for byte"
done

"$del" slide-show.html </dev/null >out 2>log || fail "remove tool exit code $? on slide-show.html"
cmp -s slide-show.html "$here/slide-show.removed.html" || fail "slide-show.html: $(grep -a '<body' slide-show.html)"
grep -q "slide-show.html : OK\." log || fail "slide-show.html: not converted"

ls ./*.tmp >/dev/null 2>&1 && fail "copies left: $(ls ./*.tmp)"
[[ $failures -eq 0 ]] && echo "authors' pages: all as expected"
exit $((failures > 0))

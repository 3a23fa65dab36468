#!/usr/bin/env bash
# Runs both built programs in terminal mode with no one to answer (standard input
# empty) on a photo gallery and a generated manual, as their generators write them:
# dropped in order, every slide that has a next slide converts by its "Next" link, the
# last slide ends the series with no question, and the run ends "done."; the manual's
# last page, which names only its previous page, asks nothing. The remove tool then
# gives every page back.
# Usage: series_test.sh ADD_PROGRAM REMOVE_PROGRAM REPOSITORY
set -euo pipefail
add=$1 del=$2 top=$3
work=$(mktemp -d /tmp/tovarine-series-XXXXXX)
trap 'rm -rf "$work"' EXIT
export TOVARINE_UI=tty LANG=C.UTF-8 LC_ALL=
unset LC_MESSAGES TOVARINE_NEXT
fail() { echo "FAILED: $*" >&2; exit 1; }
slides=(slide01.html slide02.html slide03.html slide04.html slide05.html slide06.html slide07.html slide08.html)

# has LOG TEXT...: each text is a line of the log, its page's place ("[3/9] ") aside.
has() {
  local log=$1 line
  shift
  for line in "$@"; do
    grep -qxF -- "$line" <(unplaced "$log") || fail "no line «$line» in: $(cat "$log")"
  done
}
unplaced() { sed -E 's/^  \[[0-9]+\/[0-9]+\] /  /' "$1"; }

# The gallery in order, the index first: the index takes the slide given after it
# (they link each way), each slide the one its "Next" link names, and the last slide,
# whose navigation names its previous slide and no next one, ends the series with no
# question.
cp -r "$top/tests/fixtures/gallery" "$work/gallery"
cd "$work/gallery"
"$add" index.html "${slides[@]}" </dev/null 2>"$work/add.log" >/dev/null || fail "add exit code $?"
tr -d '\r' <"$work/add.log" >"$work/log"
has "$work/log" "  index.html -> slide01.html (in batch) (1 img)  : OK."
grep -q "^  \[9/9\] slide08.html (last page)" "$work/log" || fail "the last slide's place: $(cat "$work/log")"
for i in 1 2 3 4 5 6 7; do
  has "$work/log" "  slide0$i.html -> slide0$((i + 1)).html (labelled next) (1 img)  : OK."
  grep -q "nextImg1.src=\"photos/photo0$((i + 1)).gif\"" "slide0$i.html" || fail "slide0$i.html does not preload its next photo"
done
grep -q "^Is the next: " "$work/log" && fail "a question was asked: $(cat "$work/log")"
has "$work/log" "  slide08.html (last page) (no convert)" "8 converted, 1 not converted (1 no next page)." "done."
cmp -s slide08.html "$top/tests/fixtures/gallery/slide08.html" || fail "the last slide was changed"

# The remove tool on the whole folder, standard input empty: the one page never
# converted gets the "already removed" box, whose end of input skips it, and every
# page comes back byte for byte (LF line ends, or the body tag after text on its line).
"$del" ./*.html </dev/null 2>"$work/del.log" >/dev/null || fail "remove exit code $?"
tr -d '\r' <"$work/del.log" >"$work/log"
has "$work/log" "8 converted, 1 not converted (1 already removed)." "done."
for page in index.html "${slides[@]}"; do
  cmp "$page" "$top/tests/fixtures/gallery/$page" || fail "$page is not given back byte for byte"
done

# Dropped with slide 5 first, as a file manager may hand them: slide 1 comes after
# slide 5, and slide 5 links to it ("First"), but its "Next" link names slide 6, which
# it takes; slide 1 takes slide 2 all the same.
"$add" slide05.html slide01.html slide02.html slide03.html slide04.html slide06.html slide07.html slide08.html \
  </dev/null 2>"$work/add.log" >/dev/null || fail "add exit code $?"
tr -d '\r' <"$work/add.log" >"$work/log"
has "$work/log" "  slide05.html -> slide06.html (labelled next) (1 img)  : OK." \
  "  slide01.html -> slide02.html (labelled next) (1 img)  : OK." "done."
"$del" ./*.html </dev/null >/dev/null 2>&1 || fail "remove exit code $?"

# The same gallery with CR LF line ends: a page with one line break before its body tag
# keeps the add tool's in front of it; with a blank line or none, it comes back whole.
mkdir "$work/crlf"
for page in index.html "${slides[@]}"; do sed 's/$/\r/' "$page" >"$work/crlf/$page"; done
cp -r photos "$work/crlf/"
cd "$work/crlf"
for page in index.html "${slides[@]}"; do cp "$page" "$page.orig"; done
"$add" index.html "${slides[@]}" </dev/null >/dev/null 2>&1 || fail "add exit code $?"
"$del" index.html "${slides[@]}" </dev/null >/dev/null 2>&1 || fail "remove exit code $?"
for page in index.html "${slides[@]}"; do
  # The even slides converted have "</head>\r\n<body": one CR LF more in front of the body tag.
  if [[ $page == slide0[246].html ]]; then
    sed 's/^<body/\r\n<body/' "$page.orig" >"$page.expected"
  else
    cp "$page.orig" "$page.expected"
  fi
  cmp "$page" "$page.expected" || fail "CR LF $page is not given back as README says"
done

# The manual in reading order: its pages name their next page, and its last names only
# its previous one: no question, and the run ends "done.".
cp -r "$top/tests/fixtures/manual" "$work/manual"
cd "$work/manual"
manual=(index.html intro.html install.html usage.html changes.html)
"$add" "${manual[@]}" </dev/null 2>"$work/add.log" >/dev/null || fail "add on the manual exit code $?"
tr -d '\r' <"$work/add.log" >"$work/log"
grep -q "Is the next\|Not found" "$work/log" && fail "the manual asked: $(cat "$work/log")"
has "$work/log" "  index.html -> intro.html (rel=next) (1 img)  : OK." \
  "  usage.html -> changes.html (rel=next) (1 img)  : OK." "  changes.html (last page) (no convert)" \
  "4 converted, 1 not converted (1 no next page)." "done."
"$del" ./*.html </dev/null >/dev/null 2>&1 || fail "remove on the manual exit code $?"
for page in "${manual[@]}"; do
  cmp "$page" "$top/tests/fixtures/manual/$page" || fail "manual $page is not given back byte for byte"
done
echo "series: all passed"

#!/usr/bin/env bash
# Converts small series with the add tool, serves them over HTTP on this machine and
# loads pages in headless Chromium: the next page's images must be requested, and
# no script error may show on the console. One series is the sample site; one has
# sources holding every byte that the preload block escapes; one has sources that
# only read right as URLs (protocol- and root-relative, "&amp;" in a query, blanks
# around them), images the browser never fetches from the next page (written by a
# script, inside <noscript>), and a current page with "<body>" in a script; two more
# are read in their own encodings: a Shift-JIS series converted under C.UTF-8, and a
# UTF-8 series converted under a Shift-JIS locale. Last, pages whose only body tag
# stands in another tag's name or after a quoted value that never closes, which the
# add tool leaves as they are, beside pages like them that it converts: none may show
# a script error or our script in its title. And a photo gallery converted with no one
# to answer: each slide must ask for the next slide's photo.
# Usage: browser_test.sh ADD_PROGRAM REPOSITORY
# Fails, naming what to install, when Chromium cannot run: never passed unrun.
set -uo pipefail
add=$1 top=$2
work_prefix=browser
source "$(dirname "$0")/browser_lib.sh"

# The sites: the sample photos and the series with awkward sources. The awkward
# files are made here: such names do not belong in the repository.
mkdir -p "$work/site"
cp -r "$top/examples/photos" "$work/site/photos"
cp -r "$top/tests/fixtures/browser/series" "$work/site/series"
mkdir -p "$work/site/series/img/lt<"
for name in plain1.gif plain2.gif 'say "hi".gif' back.gif 'a<b>.gif' 'lt</script>.gif' 'pt>.gif' crlf.gif; do
  printf 'GIF89a\1\0\1\0\0\0\0;' >"$work/site/series/img/$name"
done

# The images of the series in their own encodings, named as the browser asks for them.
cp -r "$top/tests/fixtures/browser/sjis" "$top/tests/fixtures/browser/utf8" "$work/site/"
mkdir -p "$work/site/sjis/zu"
for name in sjis/zu/表1.gif sjis/一覧表.gif utf8/a.png utf8/b.png utf8/夏の写真あ.png; do
  printf 'GIF89a\1\0\1\0\0\0\0;' >"$work/site/$name"
done

# The URL series: urls/p1.html leads to urls/sub/p2.html, whose sources need the port.
mkdir -p "$work/site/urls/sub/img"
for name in proto.gif root.gif q.gif blank.gif counter.gif pixel.gif; do
  printf 'GIF89a\1\0\1\0\0\0\0;' >"$work/site/urls/sub/img/$name"
done
cat >"$work/site/urls/p1.html" <<'EOF_PAGE'
<html><head><title>URLs 1</title>
<script>var tag = "<body>"; document.title = tag.length == 6 ? "URLs 1" : "broken";</script>
</head>
<body>
<p><a href="sub/p2.html">next</a></p>
</body></html>
EOF_PAGE
cat >"$work/site/urls/sub/p2.html" <<EOF_PAGE
<html><head><title>URLs 2</title></head>
<body>
<img src="//127.0.0.1:$port/urls/sub/img/proto.gif">
<img src="/urls/sub/img/root.gif">
<img src="img/q.gif?a=1&amp;b=2">
<img src="  img/blank.gif  ">
<script>document.write('<img src="img/counter.gif">');</script>
<noscript><img src="img/pixel.gif"></noscript>
</body></html>
EOF_PAGE

# The tag series (tests/fixtures/tags, see its README): t1.html ... each linking to
# n.html. The first pages listed hold no body tag that the browser reads; the rest
# (the controls) do.
cp -r "$top/tests/fixtures/tags" "$work/site/tags"
tag_files=()
for i in 1 2 3 4 6 7 14 15 16; do tag_files+=("tags/t$i.html"); done
tag_controls=0
for i in 5 8 9 10 11 12 13 17 18 19 20; do tag_files+=("tags/t$i.html"); tag_controls=$((tag_controls + 1)); done

cd "$work/site"
export TOVARINE_UI=tty LANG=C.UTF-8 LC_ALL=
unset LC_MESSAGES
# photos/p1.html offers index.html first: "n", then "y" to p2.html; p2.html offers p3.html first.
"$add" photos/index.html photos/p1.html photos/p2.html photos/p3.html series/p1.html series/p2.html \
  series/p3.html urls/p1.html <<<$'n\ny\ny\n' >"$work/add.out" 2>"$work/add.log" || fail "add tool exit code $?"
[[ $(grep -c ": OK\." "$work/add.log") -eq 8 ]] || { cat "$work/add.log" >&2; fail "not every page converted"; }

# The Shift-JIS pages under C.UTF-8; p0.html, in UTF-8, gets the Shift-JIS sources
# as code points.
"$add" sjis/p0.html sjis/p1.html </dev/null >"$work/add.out" 2>"$work/add.log" || fail "add tool exit code $?"
[[ $(grep -c ": OK\." "$work/add.log") -eq 2 ]] || { cat "$work/add.log" >&2; fail "not every Shift-JIS page converted"; }
# The UTF-8 pages under a Shift-JIS locale, built in the scratch folder (localedef warns
# that Shift-JIS is not ASCII-compatible and says so in its exit code).
shift_jis=
if localedef -c -i ja_JP -f SHIFT_JIS "$work/ja_JP.SJIS" >/dev/null 2>&1 || [[ -d $work/ja_JP.SJIS ]]; then
  shift_jis=yes
  LOCPATH=$work LANG=ja_JP.SJIS "$add" utf8/q1.html </dev/null >"$work/add.out" 2>"$work/add.log" ||
    fail "add tool exit code $?"
  [[ $(grep -c ": OK\." "$work/add.log") -eq 1 ]] || { cat "$work/add.log" >&2; fail "the UTF-8 page not converted"; }
else
  fail "no Shift-JIS locale could be built for the UTF-8 series (sudo apt-get install locales)"
fi
# The tag series in one batch (one link each, so nothing is asked), under each code
# page, each run from the pages as they were.
for f in "${tag_files[@]}"; do cp "$f" "$f.orig"; done
for locale in C.UTF-8 ja_JP.SJIS; do
  [[ $locale == C.UTF-8 || -n $shift_jis ]] || continue
  for f in "${tag_files[@]}"; do cp "$f.orig" "$f"; done
  if [[ $locale == C.UTF-8 ]]; then
    "$add" "${tag_files[@]}" </dev/null >"$work/add.out" 2>"$work/add.log" || fail "add tool exit code $?"
  else
    LOCPATH=$work LANG=$locale "$add" "${tag_files[@]}" </dev/null >"$work/add.out" 2>"$work/add.log" ||
      fail "add tool exit code $?"
  fi
  [[ $(grep -c ": OK\." "$work/add.log") -eq $tag_controls &&
     $(grep -c "(no convert)" "$work/add.log") -eq $((${#tag_files[@]} - tag_controls)) ]] ||
    { cat "$work/add.log" >&2; fail "$locale: the tag series is not converted as it should be"; }
  for f in "${tag_files[@]:0:${#tag_files[@]} - tag_controls}"; do
    cmp -s "$f" "$f.orig" || fail "$locale: $f changed"
  done
done
for f in "${tag_files[@]}"; do rm -f "$f.orig"; done

# The photo gallery (tests/fixtures/gallery) in order with no one to answer: the index
# converts by the batch's order and its links each way, every slide but the last by
# its "Next" link.
cp -r "$top/tests/fixtures/gallery" "$work/site/gallery"
(cd gallery && "$add" index.html slide0{1..8}.html </dev/null >"$work/add.out" 2>"$work/add.log") ||
  fail "add tool exit code $?"
[[ $(grep -c "(in batch) (1 img)  : OK\." "$work/add.log") -eq 1 &&
   $(grep -c "(labelled next) (1 img)  : OK\." "$work/add.log") -eq 7 ]] ||
  { cat "$work/add.log" >&2; fail "the gallery is not converted by its navigation"; }

serve "$work/site"

# requested PATH...: each path (as the browser asks for it) was served.
requested() {
  local path
  for path in "$@"; do
    grep -qF "\"GET $path HTTP/1.1\" 200" "$work/server.log" || fail "$page: $path was not requested"
  done
}

page=photos/p1.html
browse "$page"
requested /photos/img/harbour2.gif /photos/img/harbour2b.gif

page=series/p1.html
browse "$page"
requested /series/img/plain1.gif /series/img/plain2.gif

page=series/p2.html
browse "$page"
requested '/series/img/say%20%22hi%22.gif' /series/img/back.gif /series/img/a%3Cb%3E.gif \
  /series/img/lt%3C/script%3E.gif /series/img/pt%3E.gif /series/img/crlf.gif

for page in sjis/p0.html sjis/p1.html; do
  browse "$page"
  requested /sjis/zu/%E8%A1%A81.gif /sjis/%E4%B8%80%E8%A6%A7%E8%A1%A8.gif
done

if [[ -n $shift_jis ]]; then
  page=utf8/q1.html
  browse "$page"
  requested /utf8/a.png /utf8/b.png /utf8/%E5%A4%8F%E3%81%AE%E5%86%99%E7%9C%9F%E3%81%82.png
fi

page=urls/p1.html
browse "$page"
# Each image of the next page exactly once, under its URL, and nothing else of it.
expected=$(printf '%s\n' /urls/sub/img/blank.gif /urls/sub/img/proto.gif '/urls/sub/img/q.gif?a=1&b=2' \
  /urls/sub/img/root.gif)
got=$(grep -o '"GET /urls/[^ ]*' "$work/server.log" | sed 's/^"GET //' | grep -v '\.html$' | sort)
[[ $got == "$expected" ]] || fail "$page: the browser asked for"$'\n'"$got"$'\n'"instead of"$'\n'"$expected"
grep -q "<title>URLs 1</title>" "$work/dom.out" || fail "$page: its own script no longer runs whole"

# Each slide asks for the next slide's photo.
for i in 1 2 3 4 5 6 7; do
  page=gallery/slide0$i.html
  browse "$page"
  requested "/gallery/photos/photo0$((i + 1)).gif"
done

# The tag series: no script error, no script in a title or in any attribute but the
# body's onload, nor inside the page's own script or a comment; the controls' body
# element carries the onload, and the image with "<body>" in its alt keeps its source.
tag_read=$(( ${#tag_files[@]} - tag_controls ))
for page in "${tag_files[@]}"; do
  browse "$page"
  flat=$(tr '\r\n' '  ' <"$work/dom.out")
  blocks=$(grep -o 'function preloadNext' <<<"$flat" | wc -l)
  if [[ " ${tag_files[*]:$tag_read} " == *" $page "* ]]; then
    grep -q '<body[^>]* onload="preloadNext()"' <<<"$flat" || fail "$page: the body element has no onload of ours"
    # Our block is a script of its own, not text of the page's script or of a comment.
    [[ $blocks -eq 1 ]] && grep -qE '<script language="Javascript"> *<!-- +function preloadNext' <<<"$flat" ||
      fail "$page: our block is no script of its own"
  else
    [[ $blocks -eq 0 ]] || fail "$page: our block went into a page with no body tag"
  fi
  titles=$(tr '\r\n' '  ' <"$work/dom.out" | grep -o '<title.*</title>')
  if grep -qE 'preloadNext|Tovarine' <<<"$titles"; then fail "$page: its title shows our script: $titles"; fi
  attributes=$(grep -oE '[A-Za-z-]+="[^"]*(preloadNext|Tovarine)[^"]*"' "$work/dom.out" | grep -vx 'onload="preloadNext()"')
  [[ -z $attributes ]] || fail "$page: our script stands in an attribute: $attributes"
  if [[ $page == tags/t11.html ]]; then
    grep -q 'src="img/t.gif"' "$work/dom.out" || fail "$page: the image lost its source"
  fi
done
requested /tags/img/t.gif

finish browser

#!/usr/bin/env bash
# Runs both built programs in terminal mode on the sample site, answering the boxes
# on standard input, and compares what they print and write with the expected files.
set -euo pipefail
add=$1 del=$2 top=$3
expected="$top/tests/fixtures/e2e"
work=$(mktemp -d /tmp/tovarine-e2e-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$top/examples" "$work/site"
cd "$work/site"
pages=(photos/index.html photos/p1.html photos/p2.html photos/p3.html
       chapters/chapter1.html chapters/chapter2.html)
export TOVARINE_UI=tty LANG=C.UTF-8 LC_ALL=
unset LC_MESSAGES
# The sample pages' own navigation would answer for them: here every page is asked
# about, as the boxes and the answers at a terminal are what is tried.
export TOVARINE_NEXT=ask

fail() { echo "FAILED: $*" >&2; exit 1; }
# Compares the log of the last run with an expected file, line by line.
same() { diff -u "$expected/$1" "$work/log" >&2 || fail "$2"; }

# Adding: the first page with two links is answered "n", "y"; the next one "y".
"$add" "${pages[@]}" 2>"$work/log" >/dev/null <<<$'n\ny\ny\n' || fail "add exit code $?"
same "add.stderr" "add tool's log"
for p in "${pages[@]}"; do cmp "$p" "$expected/added/$p" || fail "added $p"; done

# Adding again: every page is set already; OK to each box.
"$add" "${pages[@]:0:2}" 2>"$work/log" >/dev/null <<<$'o\n\n' || fail "second add exit code $?"
same "add-again.stderr" "add tool on converted pages"

# Removing gives the originals back, but for the blank line in front of <body>.
"$del" "${pages[@]}" 2>"$work/log" >/dev/null </dev/null || fail "remove exit code $?"
same "remove.stderr" "remove tool's log"
for p in "${pages[@]}"; do cmp "$p" "$expected/removed/$p" || fail "removed $p"; done

# Cancel in the "already removed" box ends the tool at once with exit code 1.
code=0
"$del" photos/p1.html photos/p2.html 2>"$work/log" >/dev/null <<<$'c\n' || code=$?
[[ $code -eq 1 ]] || fail "cancel gave exit code $code"
same "remove-cancel.stderr" "remove tool cancelled"

# The end of input answers No to each question, and OK to the "not found" box, which
# skips the page: the batch goes on, and the count line says what was skipped.
cp "$top/examples/photos/p1.html" photos/fresh.html
sed -i 's/p2.html/nothing.html/' photos/fresh.html
"$add" photos/fresh.html photos/p1.html 2>"$work/log" >/dev/null </dev/null || fail "add on fresh exit code $?"
same "add-end-of-input.stderr" "add tool at the end of input"

# Cancel in the "not found" box stops the batch.
code=0
"$add" photos/fresh.html photos/p1.html 2>"$work/log" >/dev/null <<<$'n\nc\n' || code=$?
[[ $code -eq 1 ]] || fail "add stopped exit code $code"
same "add-stop.stderr" "add tool stopped by Cancel"

# On a pipe an answer that is not understood is the end of input: No, or OK where OK
# skips the page, to every later box, whatever follows.
"$add" photos/p1.html 2>"$work/log" >/dev/null <<<$'maybe\nN\n\n' || fail "add with a wrong answer exit code $?"
same "add-not-understood.stderr" "add tool given an answer it does not understand"
# A stream of answers that are no answer to a box ends too (the tool once asked for
# ever): "y" to the "already set" box is the end of input, whose OK skips the page.
printf '<body onLoad="preloadNext()">' >set.html
size=$(set +o pipefail; yes y | "$add" set.html 2>&1 >/dev/null | head -c 100000 | wc -c)
{ yes y | "$add" set.html >/dev/null 2>&1; code=${PIPESTATUS[1]}; } || true
[[ $size -lt 100000 && $code -eq 0 ]] || fail "yes y | add: $size bytes of prompts, exit code $code"

# At a terminal it is asked again; answers take any case, and an empty line takes Yes.
if script -qec true /dev/null >/dev/null 2>&1; then
  printf 'maybe\nN\n\n' | script -qec "$(printf '%q ' "$add" photos/p1.html)" /dev/null >"$work/log" 2>&1 ||
    fail "add at a terminal exit code $?"
  grep -q "Please answer y (Yes) or n (No); an empty line takes Yes." "$work/log" &&
    grep -q " -> p2.html" "$work/log" && grep -q "(2 imgs)  : OK." "$work/log" ||
    fail "add tool at a terminal did not ask again: $(cat "$work/log")"
else
  echo "no terminal could be made: asking again at a terminal is not tried"
fi

# No pages at all: the terminal says how to give them, then the run ends as ever, with
# the exit code of a usage error.
code=0
"$add" 2>"$work/log" >"$work/out" </dev/null || code=$?
[[ $code -eq 2 ]] || fail "add without pages exit code $code"
[[ ! -s $work/out ]] || fail "add without pages wrote on standard output"
same "no-pages.stderr" "add tool without pages"

# Each argument is one page, byte for byte: a quote or a blank in a name changes which
# file is read no more than any other byte ("ab.html c" is never touched).
mkdir "$work/names"
for name in 'a"b.html' 'c d.html' 'ab.html c' d.html; do
  printf '<html><body>\r\n<a href="next.html">next</a>\r\n</body></html>\r\n' >"$work/names/$name"
done
printf '<img src="a.gif">' >"$work/names/next.html"
(cd "$work/names" && "$add" 'a"b.html' 'c d.html' 2>"$work/log" >/dev/null </dev/null) || fail "add on quoted names exit code $?"
for name in 'a"b.html' 'c d.html'; do
  grep -qF "] $name -> next.html (1 img)  : OK." "$work/log" || fail "no line for «$name»: $(cat "$work/log")"
  grep -q preloadNext "$work/names/$name" || fail "«$name» was not converted"
done
for name in 'ab.html c' d.html; do
  grep -q preloadNext "$work/names/$name" && fail "«$name» was converted, though not given"
done

# --help, -h and --version print on standard output and end with 0; the version is the
# one in the banner. Each tool's help is its own: the remove tool's says nothing of how
# the add tool chooses the next page.
for tool in "$add" "$del"; do
  name=$(basename "$tool")
  for option in --help -h --version; do
    out=$("$tool" "$option" 2>"$work/err" </dev/null) || fail "$name $option exit code $?"
    [[ ! -s $work/err ]] || fail "$name $option wrote on standard error: $(cat "$work/err")"
    case $option in
      --version) [[ $out =~ ^$name\ ([0-9.]+[a-z]?)$ ]] && grep -q "V${BASH_REMATCH[1]}  " "$expected/add.stderr" ;;
      *) [[ $out == "Usage: $name [OPTION]... PAGE-OR-FOLDER..."* && $out == *--version* &&
            $out == *--dry-run* && $out == *"Exit status: 0"* ]] ;;
    esac || fail "$name $option printed: $out"
  done
done
help=$("$del" --help)
for word in TOVARINE_NEXT 'rel="next"' 'order of the series' 'asked about'; do
  [[ $help != *"$word"* ]] || fail "delTovarineLite --help speaks of the add tool's choice: $word"
done
[[ $help == *"takes out the preload block"* ]] || fail "delTovarineLite --help does not say what it does: $help"
[[ $("$add" p.html --help) == "Usage: addTovarineLite "* ]] || fail "--help after a page is not answered"

# Under a Shift-JIS locale: names and texts whose second byte is 0x5C ("\"), and the
# Japanese box. The locale is built in the scratch folder.
# localedef warns that Shift-JIS is not ASCII-compatible and says so in its exit code.
if localedef -c -i ja_JP -f SHIFT_JIS "$work/ja_JP.SJIS" >/dev/null 2>&1 || [[ -d $work/ja_JP.SJIS ]]; then
  cp -r "$expected/sjis/site" "$work/sjis"
  cd "$work/sjis"
  dir=$'\x95\x5c\x8e\x86'
  LOCPATH=$work LANG=ja_JP.SJIS "$add" "$dir/"$'\x95\x5c'1.html "$dir/"$'\x95\x5c'2.html \
    "$dir/"$'\x95\x5c'2.html 2>"$work/log" >/dev/null <<<$'o\n' || fail "Shift-JIS add exit code $?"
  same sjis/add.stderr "add tool under Shift-JIS"
  diff -r "$expected/sjis/added" . >&2 || fail "Shift-JIS pages"
else
  fail "no Shift-JIS locale could be built (sudo apt-get install locales)"
fi
# Under a Japanese locale the terminal's own words are Japanese as the boxes are, and
# in the locale's encoding as the boxes are: Shift-JIS under ja_JP.SJIS, UTF-8 under
# ja_JP.UTF-8. The answers and the letters in [Y/n] and [O/c] stay.
# Usage: in_japanese LOCALE ENCODING (the encoding iconv reads the output in)
in_japanese() {
  local locale=$1 encoding=$2 code=0
  rm -rf "$work/ja" && cp -r "$top/examples" "$work/ja" && cd "$work/ja"
  cp photos/p1.html photos/fresh.html
  sed -i 's/p2.html/nothing.html/' photos/fresh.html
  export LOCPATH=$work LANG=$locale
  # No and Yes; the end of input; an answer not understood on a pipe, taken as the end
  # of input in the box of a page already set; Cancel there (exit code 1); no pages.
  "$add" photos/p1.html <<<$'N\n\n' 2>"$work/raw" >/dev/null || code=$?
  "$add" photos/fresh.html photos/p1.html </dev/null 2>>"$work/raw" >/dev/null || code=$?
  "$add" photos/p1.html <<<$'maybe\n' 2>>"$work/raw" >/dev/null || code=$?
  "$add" photos/p1.html <<<$'c\n' 2>>"$work/raw" >/dev/null && code=99 || [[ $? -eq 1 ]] || code=98
  "$add" </dev/null 2>>"$work/raw" >/dev/null && code=97 || [[ $? -eq 2 ]] || code=96
  [[ $code -eq 0 ]] || fail "$locale: add exit code $code"
  iconv -f "$encoding" -t UTF-8 <"$work/raw" >"$work/log" || fail "$locale: the terminal's text is not $encoding"
  same ja/terminal.stderr "the terminal under $locale"
  "$del" --help >"$work/raw" 2>&1 || fail "$locale: --help exit code $?"
  help=$(iconv -f "$encoding" -t UTF-8 <"$work/raw") || fail "$locale: --help is not $encoding"
  # The log's words for a next page by the batch's order and for the last page, and the
  # count line, in the log and on standard output alike.
  cp -r "$top/tests/fixtures/manual" .
  mkdir pair
  printf '<body><a href="c.html">c</a><a href="b.html">b</a><img src="a.gif">' >pair/a.html
  printf '<body><a href="a.html">a</a><img src="b.gif">' >pair/b.html
  touch pair/a.gif pair/b.gif pair/c.html
  (cd pair && env -u TOVARINE_NEXT "$add" a.html b.html 2>"$work/raw" >"$work/out" </dev/null) ||
    fail "$locale: a pair of pages"
  grep -qF "  [1/2] a.html -> b.html (指定順) (1 img)  : OK." <(iconv -f "$encoding" -t UTF-8 <"$work/raw") ||
    fail "$locale: the log of a page in the batch's order: $(iconv -f "$encoding" -t UTF-8 <"$work/raw")"
  [[ $(iconv -f "$encoding" -t UTF-8 <"$work/out") == "変換 2 件、未変換 0 件。" ]] ||
    fail "$locale: the count line on standard output: $(cat "$work/out")"
  (cd manual && env -u TOVARINE_NEXT "$add" usage.html changes.html 2>"$work/raw" >/dev/null </dev/null) ||
    fail "$locale: manual"
  grep -qF "  [2/2] changes.html (最後のページ) (no convert)" <(iconv -f "$encoding" -t UTF-8 <"$work/raw") ||
    fail "$locale: the log of the last page: $(iconv -f "$encoding" -t UTF-8 <"$work/raw")"
  [[ $help == "使い方: delTovarineLite [オプション]... ページまたはフォルダ..."$'\n'"各 HTML ページから Tovarine のプリロードスクリプトを取り除きます。"* &&
     $help == *"--version  バージョンを表示して終了"* && $help == *"終了コード"* ]] || fail "$locale: --help printed: $help"
  # The driver's new words: the usage error, and a dry run's line and count line.
  "$add" -r photos/p1.html >/dev/null 2>"$work/raw" && fail "$locale: an unknown option ended with 0"
  usage=$(iconv -f "$encoding" -t UTF-8 <"$work/raw") || fail "$locale: the usage error is not $encoding"
  [[ $usage == "不明なオプション: -r"$'\n'"使い方: addTovarineLite [-n | --dry-run] [--] ページまたはフォルダ..." ]] ||
    fail "$locale: the usage error reads: $usage"
  "$add" -n photos/p3.html </dev/null >/dev/null 2>"$work/raw" || fail "$locale: dry run exit code $?"
  dry=$(iconv -f "$encoding" -t UTF-8 <"$work/raw") || fail "$locale: the dry run's log is not $encoding"
  [[ $dry == *" : 変換します."* && $dry == *"試行 (ページは変更していません): 変換 1 件、未変換 0 件。"* ]] ||
    fail "$locale: the dry run's log reads: $dry"
  cd "$work" && unset LOCPATH && export LANG=C.UTF-8
}
if localedef -c -i ja_JP -f UTF-8 "$work/ja_JP.UTF-8" >/dev/null 2>&1 && [[ -d $work/ja_JP.SJIS ]]; then
  in_japanese ja_JP.SJIS CP932
  in_japanese ja_JP.UTF-8 UTF-8
else
  echo "no Japanese locales could be built: the Japanese terminal is not tested"
fi
echo "end-to-end: all passed"

#!/usr/bin/env bash
# What the command line asks of both programs, run in terminal mode with standard input
# empty: the exit codes and the usage error, folders standing for their pages, and the
# dry run, which changes nothing and says what the run then does.
set -euo pipefail
add=$(realpath "$1") del=$(realpath "$2")
work=$(mktemp -d /tmp/tovarine-command-line-XXXXXX)
trap 'rm -rf "$work"' EXIT
export TOVARINE_UI=tty LANG=C.UTF-8 LC_ALL=
unset LC_MESSAGES TOVARINE_NEXT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
declare -A tool=([add]=$add [del]=$del)
# Every file of a tree with its bytes, and every folder and link: two trees are the
# same when these are.
tree() { (cd "$1" && find . -printf '%y %p %l\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
# The lines of the pages in a log, without the banner, the headers and the closing.
# The pages' lines of a log, without their places in the batch ("[2/9] ").
page_lines() { grep -a '^  [^ ]' "$1" | tr -d '\r' | sed -E 's/^  \[[0-9]+\/[0-9]+\] /  /' || true; }

# (No line break before <body>: the add tool's own is then the one the removal takes
# back, and a page comes back byte for byte.)
page() { printf '<html><head></head><body>\r\n%s\r\n</body></html>\r\n' "$1"; }
# A small site: page.html links to next.html, whose image is there; set.html is set
# already; last.html names only its previous page; dead.html links to a page that is
# not there; -r.html is named like an option; empty/ holds no page.
site() {
  rm -rf "$work/site" && mkdir -p "$work/site/empty" && cd "$work/site"
  page '<a href="next.html">more</a>' >page.html
  page '<a href="next.html">more</a>' >./-r.html
  page '<img src="a.gif">' >next.html
  printf 'GIF89a' >a.gif
  page '<a href="next.html">more</a>' | sed 's/<body>/<body onLoad="preloadNext()">/' >set.html
  page '<a rel="prev" href="page.html">back</a>' >last.html
  page 'no links' >nolinks.html
  page '<a href="gone.html">gone</a>' >dead.html
  cp page.html block.html && "$add" block.html >/dev/null 2>&1 </dev/null
}

# ---- exit codes: 0 when every page was converted or needed nothing; 1 when a page
# could not be read or written, or the batch was stopped; 2 for a usage error, which
# names the option and gives the usage line, and touches no page ----
# TOOL|ANSWERS|ARGUMENTS|CODE|WHAT STANDARD ERROR HOLDS ("" for nothing asked of it)
cases=(
  "add||page.html|0|page.html -> next.html (1 img)  : OK."
  "add||set.html|0|set.html : Tovarine already set"
  "add||last.html|0|(last page)"
  "add||nolinks.html|0|nolinks.html (no convert)"
  "add||dead.html|0|No next page was chosen for dead.html."
  "add|c|dead.html page.html|1|canceled."
  "add||missing.html|1|missing.html (no convert)"
  "add||empty|1|empty (no convert)"
  "add||page.html missing.html|1|page.html -> next.html (1 img)  : OK."
  "add||-r page.html|2|Unknown option: -r"
  "add||page.html --dryrun|2|Usage: addTovarineLite [-n | --dry-run] [--] PAGE-OR-FOLDER..."
  "add||-- -r.html|0|-r.html -> next.html (1 img)  : OK."
  "add|||2|No pages given"
  "add||-n page.html|0|page.html -> next.html (1 img) [a.gif]  : would convert."
  "add||--dry-run missing.html|1|missing.html (no convert)"
  "del||block.html|0|block.html : OK."
  "del||page.html|0|page.html : Tovarine already removed."
  "del||missing.html|1|missing.html (no convert)"
  "del||-x block.html|2|Usage: delTovarineLite [-n | --dry-run] [--] PAGE-OR-FOLDER..."
  "del||-n block.html missing.html|1|block.html : would convert."
)
for row in "${cases[@]}"; do
  IFS='|' read -r name answers arguments code holds <<<"$row"
  site
  before=$(tree "$work/site")
  read -ra args <<<"$arguments"
  rc=0
  # A here-string, not a pipe: a run that reads no answer must not fail the writer.
  "${tool[$name]}" "${args[@]}" <<<"$answers" >"$work/out" 2>"$work/log" || rc=$?
  [[ $rc -eq $code ]] || fail "$name $arguments: exit code $rc, not $code"
  grep -qF -- "$holds" "$work/log" || fail "$name $arguments: standard error lacks «$holds»: $(cat "$work/log")"
  if [[ $code -eq 2 || $arguments == -n* || $arguments == --dry-run* ]]; then
    [[ $(tree "$work/site") == "$before" ]] || fail "$name $arguments: a page was touched"
  fi
  if [[ $code -eq 2 && $arguments == -* ]]; then
    # the usage error alone: no banner, no window, no page line
    grep -q "(c) the Tovarine Lite authors" "$work/log" && fail "$name $arguments: the run began: $(cat "$work/log")"
  fi
done
cd "$work"

# ---- a folder stands for its pages: .html and .htm, its own in natural order, then
# each subfolder's the same way; hidden folders and links to folders not followed;
# files and folders mixed on one command line ----
rm -rf folder && mkdir -p folder/s10 folder/s2/deep folder/.hidden folder/Sub outside
for name in p10.html p2.html P1.htm index.html notes.txt page.HTML; do page '<a href="p2.html">x</a>' >"folder/$name"; done
for name in s10/a.html s2/b.html s2/deep/c.html .hidden/h.html Sub/d.html; do page 'text' >"folder/$name"; done
page 'text' >outside/o.html
page 'text' >alone.html
ln -s ../outside folder/linked
ln -s ../alone.html folder/alone-link.html
# s2 before s10 and Sub (letters in any case alike), the own pages of s2 (b) before
# its subfolder's (c).
expected="alone.html
alone-link.html
index.html
P1.htm
p2.html
p10.html
b.html
c.html
a.html
d.html
o.html"
for name in add del; do
  "${tool[$name]}" -n alone.html folder outside/o.html >"$work/out" 2>"$work/log" </dev/null || true
  got=$(page_lines "$work/log" | sed 's/^  \([^ ]*\).*/\1/')
  [[ $got == "$expected" ]] || fail "$name: the folder's pages came in this order: $got"
  grep -q '^folder/s2/ : ' "$work/log" && grep -q '^folder/s2/deep/ : ' "$work/log" ||
    fail "$name: no header for the subfolders: $(cat "$work/log")"
done

# ---- the remove tool on a folder gives every page back; a page without a block is
# counted "never converted", with no box ----
rm -rf gallery && mkdir -p gallery/more
for i in 1 2 3; do
  page "<a href=\"p$((i + 1)).html\">next</a><img src=\"i$i.gif\">" >"gallery/p$i.html"
  printf 'GIF89a' >"gallery/i$i.gif"
done
page '<img src="i4.gif">' >gallery/p4.html
printf 'GIF89a' >gallery/i4.gif
page 'never converted' >gallery/more/plain.html
original=$(tree gallery)
"$add" gallery >"$work/out" 2>"$work/log" </dev/null || fail "add on the gallery folder: exit code $?"
[[ $(grep -c 'preloadNext' gallery/p1.html gallery/p2.html gallery/p3.html | grep -c ':[1-9]') -eq 3 ]] ||
  fail "the gallery's slides were not converted: $(cat "$work/log")"
"$del" gallery >"$work/out" 2>"$work/log" </dev/null || fail "remove on the gallery folder: exit code $?"
grep -qF "never converted" "$work/log" || fail "the page without a block is not counted never converted"
grep -qF "[delTovarine Lite]" "$work/log" && fail "the remove tool showed a box in a folder run"
[[ $(tree gallery) == "$original" ]] || fail "the remove tool did not give every page of the folder back"

# ---- the dry run changes no byte and says what the real run then does ----
cp -r gallery dry
page '<a href="gone.html">a</a><a href="p2.html">b</a>' >dry/ask.html
for name in add del; do
  if [[ $name == del ]]; then "$add" dry >/dev/null 2>&1 </dev/null || true; fi
  before=$(tree dry)
  rc_dry=0 rc_real=0
  "${tool[$name]}" --dry-run dry >"$work/dry.out" 2>"$work/dry.log" </dev/null || rc_dry=$?
  [[ $(tree dry) == "$before" ]] || fail "$name: the dry run changed the site"
  ls dry | grep -q 'tov[0-9]*\.tmp' && fail "$name: the dry run made a copy"
  "${tool[$name]}" dry >"$work/real.out" 2>"$work/real.log" </dev/null || rc_real=$?
  [[ $rc_dry -eq $rc_real ]] || fail "$name: the dry run ended with $rc_dry, the run with $rc_real"
  # The pages the dry run would convert are those the run converts, each with the same
  # next page, and the counts are the run's.
  page_lines "$work/dry.log" | grep -a ' : would convert\.$' | sed -e 's/ : would convert\.$/ : OK./' \
    -e 's/\[[^]]*\] //' >"$work/dry.lines" || true
  page_lines "$work/real.log" | grep -a ' : OK\.$' >"$work/real.lines" || true
  [[ -s $work/real.lines ]] || fail "$name: the run converted nothing"
  diff -u "$work/real.lines" "$work/dry.lines" >&2 || fail "$name: the dry run said other than the run did"
  counts=$(grep -a ' converted, ' "$work/real.log" | tr -d '\r')
  grep -aqF "Dry run (no page changed): $counts" "$work/dry.log" ||
    fail "$name: the dry run's count line is not the run's ($counts): $(cat "$work/dry.log")"
done
page '<a href="p1.html">a</a><a href="p2.html">b</a>' >gallery/ask.html
asked=$("$add" -n gallery/ask.html 2>&1 </dev/null)
[[ $asked == *"ask.html -> p1.html (would ask)  -> p2.html (would ask)  (no convert)"* ]] ||
  fail "the dry run does not say which questions it would ask: $asked"

((failures == 0)) || exit 1
echo "command line: all passed"

#!/usr/bin/env bash
# make demo in the terminal: both tools run on the copy of the sample site, each page
# gets its preload block and onLoad (but the last chapter, which ends its series), every page comes back byte for byte, and nothing
# is left in the temporary folder. The sample site ships every image its pages name.
#
# The demo removes its copies when it ends, so it is run with stand-ins for the two
# programs that run the real ones and then keep a copy of the site as each left it.
# Usage: demo_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
top=$1 build=$(realpath "$2")
scratch=$(mktemp -d /tmp/tovarine-demo-test-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# Image sources of each page, read in its code page (the chapters are Shift-JIS), must
# name files beside it; file names are in UTF-8, as a browser asks for them.
sources() { iconv -f CP932 -t UTF-8 "$1" | grep -io "$2"'="[^"]*"' | sed 's/^[^"]*"//; s/"$//'; }
pages=()
while IFS= read -r -d '' page; do
  pages+=("${page#"$top/examples/"}")
  while IFS= read -r src; do
    [[ -f $(dirname "$page")/$src ]] || fail "$page names $src, which the sample site lacks"
  done < <(sources "$page" '<img [^>]*src')
done < <(find "$top/examples" -name '*.html' -print0 | sort -z)
(( ${#pages[@]} == 6 )) || fail "the sample site has ${#pages[@]} pages, not six"

# The stand-ins: the real program, then the site as it left it in kept/<program>.
mkdir "$scratch/tools" "$scratch/kept"
for program in addTovarineLite delTovarineLite; do
  cat >"$scratch/tools/$program" <<EOF
#!/usr/bin/env bash
"$build/$program" "\$@" && status=0 || status=\$?
cp -r . "$scratch/kept/$program"
exit \$status
EOF
  chmod +x "$scratch/tools/$program"
done

mkdir "$scratch/tmp"
log=$scratch/demo.log
TMPDIR=$scratch/tmp TOVARINE_UI=tty DISPLAY= "$top/scripts/demo.sh" "$scratch/tools" >"$log" 2>&1 ||
  { status=$?; cat "$log"; fail "the demo ended with $status"; }
leftover=$(find "$scratch/tmp" -mindepth 1 -print -quit)
[[ -z $leftover ]] || fail "the demo left $leftover behind"
grep -q DIFFERS "$log" && { cat "$log"; fail "a page did not come back"; }
[[ $(grep -c ': identical\|: one blank line added' "$log") -eq 6 ]] ||
  { cat "$log"; fail "not all six pages were compared"; }
for program in addTovarineLite delTovarineLite; do
  [[ -d $scratch/kept/$program ]] || { cat "$log"; fail "the demo did not run $program"; }
done

# After the add tool: each page is its original with the preload block written in
# front of its body tag (after a line end unless the text before it ends in two) and
# onLoad="preloadNext()" at the tag's end, nothing else. Its image lines, numbered
# from 1, name images of the site, found from the page as the browser finds them.
# After the remove tool: each page is its original byte for byte, but for that line
# end in front of the block, which stays (README: the remove tool's two exceptions).
# Usage: expected added|removed ORIGINAL ADDED
expected() {
  perl -0777 -e '
    my ($want, $original, $added) = ($ARGV[0], map { open(my $f, "<:raw", $_) or die "$_: $!"; local $/; <$f> } @ARGV[1, 2]);
    my ($lines) = $added =~ m{\r\nfunction preloadNext\(\)  \{\r\n((?:  nextImg\d+= new Image;  [^\r\n]*\r\n)*)\}\r\n}
      or die "no preload function\n";
    my $k = 0;
    for (split /(?<=\r\n)/, $lines) {
      $k++;
      /^  nextImg$k= new Image;  nextImg$k\.src="[^"]*";\r\n\z/ or die "image line $k: $_\n";
    }
    my $block = "<!-- Tovarine insert -->\r\n<script language=\"Javascript\">\r\n<!-- \r\n"
              . "function preloadNext()  {\r\n$lines}\r\n// --></script>\r\n\r\n";
    $original =~ /(<body)([^>]*)>/i or die "no body tag\n";
    my ($tag, $before, $after) = ("$1$2", substr($original, 0, $-[0]), substr($original, $+[0]));
    my $separator = $before =~ /\r\n\r\n\z/ ? "" : "\r\n";
    print $want eq "added" ? ($before, $separator, $block, $tag, " onLoad=\"preloadNext()\">", $after)
                           : ($before, $separator, $tag, ">", $after);' "$@"
}
images=0 kept_line_ends=0 last_pages=0
for page in "${pages[@]}"; do
  original=$top/examples/$page added=$scratch/kept/addTovarineLite/$page
  removed=$scratch/kept/delTovarineLite/$page
  # The last page of a series, whose navigation names only its previous page, is left as it was.
  if cmp -s "$original" "$added"; then
    grep -q "^  ${page##*/} (last page) (no convert)" <(tr -d '\r' <"$log" | sed -E 's/^  \[[0-9]+\/[0-9]+\] /  /') ||
      { cat "$log"; fail "$page: the add tool left it as it was"; }
    cmp "$original" "$removed" || fail "$page: the remove tool changed a page without the block"
    last_pages=$((last_pages + 1))
    continue
  fi
  expected added "$original" "$added" >"$scratch/expected" || fail "$page: no preload block as written"
  cmp "$scratch/expected" "$added" || fail "$page: not its original with the block and the onLoad"
  while IFS= read -r src; do
    [[ -f $(dirname "$added")/$src ]] || fail "$page preloads $src, which the sample site lacks"
    images=$((images + 1))
  done < <(sources "$added" 'nextImg[0-9]*\.src')
  expected removed "$original" "$added" >"$scratch/expected"
  cmp "$scratch/expected" "$removed" || fail "$page: the remove tool did not give it back"
  cmp -s "$original" "$removed" || kept_line_ends=$((kept_line_ends + 1))
done
(( images > 0 )) || fail "no page preloads an image of its next page"
(( last_pages == 1 )) || fail "$last_pages pages left as the last of their series, not one (chapter 2)"
echo "demo: all passed ($images images preloaded; $kept_line_ends pages keep the line end in front of the block)"

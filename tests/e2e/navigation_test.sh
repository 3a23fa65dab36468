#!/usr/bin/env bash
# Sites as their generators write them (tests/fixtures/navigation, each with the true
# next page of every page in its TRUTH file), each dropped on the add tool in reading
# order, in reverse, as "*.html" lists it and as its folder (the site root of its
# root-relative links), with no one to answer (standard input empty). Every page's bytes are checked against its true next page, as a browser
# resolves them: the sources its block preloads are the images of that page, or the
# page is left as it was where it has none. No page may get a wrong next page, and
# each run asks the number of questions stated below. The converted gallery's index
# and first slides are then loaded in Chromium.
# Usage: navigation_test.sh ADD_PROGRAM REPOSITORY [--report]
#   --report prints the figures of every run and fails on nothing (to measure a build).
set -euo pipefail
add=$1 top=$2 report=${3:-}
fixtures=$top/tests/fixtures/navigation
work=$(mktemp -d /tmp/tovarine-navigation-XXXXXX)
trap 'rm -rf "$work"' EXIT
export TOVARINE_UI=tty LANG=C.UTF-8 LC_ALL=
unset LC_MESSAGES TOVARINE_NEXT
fail() { echo "FAILED: $*" >&2; exit 1; }
failures=0

# The questions each run asks: the pages whose navigation says nothing of a next page
# (the gallery's info pages say only "Back" and are ends; none is left to ask).
declare -A asked=(
  [gallery/reading]=0 [gallery/reverse]=0 [gallery/glob]=0 [gallery/folder]=0
  [album/reading]=0 [album/reverse]=0 [album/glob]=0 [album/folder]=0
  [sections/reading]=0 [sections/reverse]=0 [sections/glob]=0 [sections/folder]=0
  [folders/reading]=0 [folders/reverse]=0 [folders/glob]=0 [folders/folder]=0
  [relprev/reading]=0 [relprev/reverse]=0 [relprev/glob]=0 [relprev/folder]=0
  [names/reading]=0 [names/reverse]=0 [names/glob]=0 [names/folder]=0
  [sjis/reading]=0 [sjis/reverse]=0 [sjis/glob]=0 [sjis/folder]=0
  [links/reading]=0 [links/reverse]=0 [links/glob]=0 [links/folder]=0
)

# check ORIGINAL CONVERTED ORDER: "wrong" and one line for each page whose next page is
# not its true one. A TRUTH line is "PAGE NEXT" ("-": none), and a third word names
# the next page where the run knows the site root (a folder given).
check() {
  python3 - "$1" "$2" "$3" <<'EOF'
import os, re, sys
from urllib.parse import unquote
original, converted, order = sys.argv[1], sys.argv[2], sys.argv[3]
def text(path): return open(path, 'rb').read().decode('latin-1')
def base_dir(page, html):
    m = re.search(r'<base\s+href="([^"]*)"', html, re.I)
    folder = os.path.dirname(page)
    return os.path.normpath(os.path.join(folder, os.path.dirname(m.group(1)) if m and not m.group(1).endswith('/') else (m.group(1) if m else ''))) if m else folder
def resolve(page, html, src):
    src = unquote(src.replace('\\', '/'))
    # A root-relative source is read from the site's root, the fixture's folder.
    if src.startswith('/'): return os.path.normpath(src[1:])
    return os.path.normpath(os.path.join(base_dir(page, html), src))
def images(page):
    html = text(os.path.join(original, page))
    return sorted(resolve(page, html, s) for s in re.findall(r'<img\s[^>]*src="([^"]*)"', html, re.I))
wrong = []
for line in open(os.path.join(original, 'TRUTH'), encoding='utf-8'):
    words = line.split()
    page, nxt = words[0], words[-1] if order == 'folder' else words[1]
    before = text(os.path.join(original, page))
    after = text(os.path.join(converted, page))
    block = re.findall(r'nextImg\d+\.src="([^"]*)"', after)
    if nxt == '-':
        if after != before: wrong.append('%s: converted, and it is the last page' % page)
        continue
    if after == before:
        wrong.append('%s: not converted, its next page is %s' % (page, nxt))
        continue
    got = sorted(resolve(page, before, s) for s in block)
    if got != images(nxt): wrong.append('%s: preloads %s, not the images of %s' % (page, ' '.join(got), nxt))
print(len(wrong))
for w in wrong: print('  ' + w)
EOF
}

# run FIXTURE ORDER PAGES...: the fixture converted from a fresh copy, its figures printed.
run() {
  local name=$1 order=$2
  shift 2
  rm -rf "$work/$name"
  cp -r "$fixtures/$name" "$work/$name"
  (cd "$work/$name" && "$add" "$@" </dev/null >"$work/out" 2>"$work/add.log") || true
  tr -d '\r' <"$work/add.log" >"$work/log"
  local questions converted result wrong
  questions=$(grep -c "^Is the next: " "$work/log" || true)
  converted=$(grep -c " : OK\.$" "$work/log" || true)
  result=$(check "$fixtures/$name" "$work/$name" "$order")
  wrong=$(head -1 <<<"$result")
  printf '%-9s %-8s %3d pages: %3d questions, %3d converted, %3d wrong\n' "$name" "$order" \
    "$(wc -l <"$fixtures/$name/TRUTH")" "$questions" "$converted" "$wrong"
  [[ -n $report ]] && return
  if [[ $wrong -ne 0 || $questions -ne ${asked[$name/$order]} ]]; then
    tail -n +2 <<<"$result" >&2
    cat "$work/log" >&2
    failures=$((failures + 1))
  fi
}

for name in gallery album sections folders relprev names sjis links; do
  mapfile -t reading < <(cut -d' ' -f1 "$fixtures/$name/TRUTH")
  mapfile -t reverse < <(printf '%s\n' "${reading[@]}" | tac)
  mapfile -t listed < <(cd "$fixtures/$name" && shopt -s nullglob && printf '%s\n' *.html */*.html)
  run "$name" reading "${reading[@]}"
  run "$name" reverse "${reverse[@]}"
  run "$name" glob "${listed[@]}"
  run "$name" folder .
done
[[ $failures -eq 0 ]] || fail "$failures runs gave a wrong next page or asked otherwise than stated"
[[ -n $report ]] && exit 0

# The gallery as "*.html" lists it, in Chromium: the index and the first slides run
# their block, which asks the server for the photo of their next page.
rm -rf "$work"
set +e  # the browser's helpers count their failures themselves
work_prefix=navigation-browser
. "$top/tests/e2e/browser_lib.sh"
cp -r "$fixtures/gallery" "$work/site"
(cd "$work/site" && "$add" *.html </dev/null >/dev/null 2>&1) || true
serve "$work/site"
for k in 0 1 2 3; do
  page=index.html next=photos/photo1.jpg
  ((k > 0)) && page=p$k.html next=photos/photo$((k + 1)).jpg
  : >"$work/server.log"
  browse "$page"
  grep -q "GET /$next " "$work/server.log" || fail "$page: the browser did not preload $next"
  grep -q "GET /$page " "$work/server.log" || fail "$page: not loaded"
done
finish navigation
exit 0

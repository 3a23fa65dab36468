#!/usr/bin/env bash
# What the real programs do when things go wrong, run in terminal mode with the boxes
# answered on standard input. Each case says what the user sees and checks that no
# byte of any page is lost.
# Usage: faults.sh ADD_PROGRAM REMOVE_PROGRAM
# TOVARINE_BIG_PAGE_MB sets the size of the big page (100 unless set).
set -uo pipefail
add=$1 del=$2
big_mb=${TOVARINE_BIG_PAGE_MB:-100}
export TOVARINE_UI=tty LC_ALL=C LANG=C
root=$(mktemp -d "${TMPDIR:-/tmp}/tovarine-faults-XXXXXX")
mounts=()
failures=0
# The cases that depend on permissions run as whoever runs the tests and, when that is
# root (who may write read-only files), once more as an ordinary user.
users=(self)
if [[ $(id -u) -eq 0 ]]; then
  command -v setpriv >/dev/null || { echo "faults.sh: setpriv is missing (sudo apt-get install util-linux)" >&2; exit 1; }
  users+=(nobody)
  chmod 755 "$root"
fi
as_user=()  # what the programs are run through: nothing, or setpriv for the ordinary user

cleanup() {
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "${mounts[i]}" 2>/dev/null; done
  chmod -R u+w "$root" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT

fail() { echo "FAIL [$case_name]: $*"; failures=$((failures + 1)); }
begin() { case_name=$1; echo "-- $1"; dir="$root/$2"; mkdir -p "$dir"; }

# run TOOL ANSWERS ARG... : runs in $dir; the log (standard error) goes to $dir.log,
# without the pages' places ("[2/9] "), standard output to $dir.out, the exit code to $rc.
run() {
  local tool=$1 answers=$2
  shift 2
  (cd "$dir" && printf '%b' "$answers" | "${as_user[@]}" "$tool" "$@" 2>"$dir.log" >"$dir.out")
  rc=$?
  sed -E -i 's/^  \[[0-9]+\/[0-9]+\] /  /' "$dir.log"
}
sees() { grep -qF -- "$1" <(sed -E 's/^  \[[0-9]+\/[0-9]+\] /  /' "$dir.log") || fail "the log lacks «$1»"; }
printed() { grep -qF -- "$1" "$dir.out" || fail "standard output lacks «$1»"; }
same() { cmp -s "$1" "$2" || fail "$1 differs from $2"; }
absent() { [[ ! -e $1 ]] || fail "$1 was left behind"; }

page_with_link() { printf '<html><head></head>\r\n\r\n<body>\r\n<a href="next.html">more</a>\r\n</body></html>\r\n'; }
next_page() { printf '<html><body><img src="a.gif"></body></html>\r\n'; }
# A small site: page.html links only to next.html, so no box is shown for it.
site() {
  page_with_link >"$dir/page.html"
  next_page >"$dir/next.html"
  cp "$dir/page.html" "$dir/page.orig"
}

# ---- the disk is full: the rewrite fails, the page is put back from its copy ----
begin "full file system" full
site
{ page_with_link; head -c 8100 /dev/zero | tr '\0' 'x'; } >"$dir/page.html"
cp "$dir/page.html" "$root/full.orig"
small_fs=no
if [[ $(id -u) -eq 0 ]] && mount -t tmpfs -o size=64k tovarine-full "$dir" 2>/dev/null; then
  mounts+=("$dir")
  small_fs=yes
  cp "$root/full.orig" "$dir/page.html"
  next_page >"$dir/next.html"
  # Leave room for the copy of the page, not for the page with its block added.
  avail=$(df -B1 --output=avail "$dir" | tail -1)
  head -c $((avail - 8192)) /dev/zero >"$dir/filler" 2>/dev/null
  run "$add" "" page.html page.html
else
  # Without a small file system of our own: a file size limit of 8 KiB (bash counts
  # in KiB) does as well.
  (cd "$dir" && trap '' XFSZ && ulimit -f 8 && "$add" page.html page.html </dev/null 2>"$dir.log" >"$dir.out")
fi
sees "  page.html -> next.html (1 img)  (no convert)"
sees "canceled."
printed "File writing error.(or Disk full)"
sees "  page.html -> next.html (1 img)  (no convert)"$'\r'
sees "    File writing error.(or Disk full)"
same "$dir/page.html" "$root/full.orig"
absent "$dir/addtov0.tmp"
if [[ $small_fs == yes ]]; then
  # No room even for the copy: the page is not touched at all.
  head -c "$(df -B1 --output=avail "$dir" | tail -1)" /dev/zero >"$dir/filler2" 2>/dev/null
  run "$add" "" page.html
  sees "  page.html -> next.html (1 img)  (no convert)"
  same "$dir/page.html" "$root/full.orig"
  absent "$dir/addtov0.tmp"
fi

# begin_as USER NAME DIR: begins a case of a user in a folder of that user's own.
begin_as() {
  begin "$2 ($1)" "$3-$1"
  if [[ $1 == nobody ]]; then
    chown 65534:65534 "$dir"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  else
    as_user=()
  fi
}
# Hands the case's files to its user; root gets read-only bind mounts, since it may write
# whatever the permissions say.
own_files() { [[ ${as_user[*]} == "" ]] || chown -R 65534:65534 "$dir"; }
read_only() {
  if [[ $(id -u) -eq 0 && ${as_user[*]} == "" ]]; then
    mount --bind "$1" "$1" && mounts+=("$1") && mount -o remount,ro,bind "$1"
  else
    chmod a-w "$1"
  fi
}

for user in "${users[@]}"; do
  # ---- a read-only page: the copy is made, the page cannot be written ----
  begin_as "$user" "read-only page" ropage
  site
  printf '<!-- Tovarine insert -->\n<script>function preloadNext() {}</script>\n<body onLoad="preloadNext()">' >"$dir/ours.html"
  cp "$dir/ours.html" "$dir/ours.orig"
  own_files
  for p in page.html ours.html; do read_only "$dir/$p"; done
  run "$add" "" page.html next.html
  sees "  page.html -> next.html (1 img)  (no convert)"
  sees "canceled."
  printed "Cannot open WR file : page.html"
  sees "    Cannot open WR file : page.html"
  same "$dir/page.html" "$dir/page.orig"
  absent "$dir/addtov0.tmp"   # the page was never emptied: its copy is deleted at once
  run "$del" "" ours.html
  sees "  ours.html (no convert)"
  sees "done."
  printed "Cannot open WR file : ours.html"
  same "$dir/ours.html" "$dir/ours.orig"
  absent "$dir/deltov0.tmp"

  # ---- a page in a read-only directory: not even the copy can be made ----
  begin_as "$user" "page in a read-only directory" rodir
  site
  own_files
  read_only "$dir"
  run "$add" "" page.html
  sees "  page.html -> next.html (1 img)  (no convert)"
  sees "canceled."
  same "$dir/page.html" "$dir/page.orig"
  run "$del" "" page.html
  sees "  page.html"
  sees "Tovarine already removed."
done
as_user=()

# ---- names that are no pages: missing, a directory, empty, too long ----
begin "missing page, directory, empty argument, long paths" names
site
mkdir -p "$dir/folder.html"
# Paths as long as the system takes them: one of 260 bytes whose directory fits in 259,
# one whose directory does not, and one of 3,000 bytes (names of 200 bytes).
long1="$dir/$(head -c $((253 - ${#dir})) /dev/zero | tr '\0' d)"
long2="$long1/$(printf 'f%.0s' {1..100})"
long3=$dir
while ((${#long3} < 3000 - 200 - 10)); do long3="$long3/$(head -c 200 /dev/zero | tr '\0' g)"; done
long3="$long3/$(head -c $((3000 - 11 - ${#long3})) /dev/zero | tr '\0' h)"
mkdir -p "$long1" "$long2" "$long3"
[[ ${#long3} -eq 2990 ]] || fail "the page's path in the deep folder is $((${#long3} + 10)) bytes, not 3,000"
# A path past the system's own limit (PATH_MAX, 4,096 bytes), made a folder at a time.
(cd "$dir" && mkdir deep && cd deep && for _ in $(seq 21); do
  name=$(head -c 200 /dev/zero | tr '\0' k)
  mkdir "$name" && cd "$name" || exit 1
done && page_with_link >page.html && next_page >next.html) || fail "cannot make the deep folder"
for d in "$long1" "$long2" "$long3"; do page_with_link >"$d/page.html"; next_page >"$d/next.html"; done
deep=$(cd "$dir/deep" && find "$PWD" -name page.html)
((${#deep} > 4096)) || fail "the deepest page's path is only ${#deep} bytes"
run "$add" "" missing.html folder.html "" "$long1/page.html" "$long2/page.html" "$long3/page.html" "$deep" page.html
sees "  page.html -> next.html (1 img)  : OK."
sees "done."
printed "Cannot open RD file : missing.html"
# A page that is not there keeps its name in its line.
sees "  missing.html (no convert)"
sees "  folder.html (no convert)"
[[ $(grep -c "^   (no convert)" "$dir.log") -eq 1 ]] || fail "the empty argument is not '(no convert)'"
[[ $(grep -c "^  page.html -> next.html (1 img)  : OK." "$dir.log") -eq 4 ]] ||
  fail "the pages under long paths are not converted"
[[ $(grep -c "^  page.html (no convert)" "$dir.log") -eq 1 ]] || fail "the page past PATH_MAX is not '(no convert)'"
sees "    Path too long for the system : ${dir:0:20}"
printed "Path too long for the system : ${deep:0:4000}"
for d in "$long1" "$long2" "$long3"; do
  grep -q 'nextImg1.src="a.gif"' "$d/page.html" || fail "$d/page.html has no block"
  absent "$d/addtov0.tmp"
done
[[ -n $(find "$dir/deep" -name page.html -execdir cmp -s {} "$dir/page.orig" \; -print) ]] ||
  fail "the page past PATH_MAX was changed"
[[ -z $(ls -A "$dir/folder.html") ]] || fail "the directory got files"
# A folder stands for its pages: one with none is said so, and neither tool asks about it.
printed "No HTML pages in folder : folder.html"
run "$del" "" missing.html folder.html "" "$long1/page.html" "$long2/page.html" "$long3/page.html" "$deep"
printed "No HTML pages in folder : folder.html"
sees "  missing.html (no convert)"
sees "  folder.html (no convert)"
[[ $(grep -c "^   (no convert)" "$dir.log") -eq 1 ]] || fail "the empty argument is not '(no convert)'"
[[ $(grep -c "^  page.html : OK." "$dir.log") -eq 3 ]] || fail "the pages under long paths are not taken back"
printed "Path too long for the system : ${deep:0:4000}"
grep -qF "[delTovarine Lite]" "$dir.log" && fail "the remove tool asked about a name that is no page"
sees "done."
same "$long1/page.html" "$dir/page.orig"
same "$long2/page.html" "$dir/page.orig"
same "$long3/page.html" "$dir/page.orig"

# ---- the next page is missing: OK skips the page, Cancel stops the batch ----
begin "the next page is missing" nonext
site
rm "$dir/next.html"
cp "$dir/page.html" "$dir/other.html"
run "$add" "o\no\n" page.html other.html
sees "No next page was chosen for page.html."
[[ $(grep -c "(no convert)" "$dir.log") -eq 2 ]] || fail "OK did not go on to the next page"
sees "done."
run "$add" "c\n" page.html other.html
grep -q "  other.html" "$dir.log" && fail "Cancel did not stop the batch"
sees "canceled."
same "$dir/page.html" "$dir/page.orig"
same "$dir/other.html" "$dir/page.orig"

# ---- 2,001 arguments: every page given is read ----
begin "2001 arguments" many
args=()
for i in $(seq 1 2001); do printf '<!-- Tovarine insert -->\n<script>function preloadNext() {}</script>\n<body onLoad="preloadNext()">' >"$dir/p$i.html"; args+=("p$i.html"); done
run "$del" "" "${args[@]}"
[[ $(grep -c ": OK." "$dir.log") -eq 2001 ]] || fail "not 2001 pages converted"
sees "  p2001.html : OK."
sees "2001 converted, 0 not converted."
for i in 1 1023 1024 2001; do [[ $(cat "$dir/p$i.html") == "<body>" ]] || fail "p$i.html not rewritten"; done

# ---- an empty page and a page of random bytes ----
begin "empty page and random bytes" odd
: >"$dir/empty.html"
head -c 65536 /dev/urandom >"$dir/random.html"
cp "$dir/random.html" "$dir/random.orig"
run "$add" "" empty.html random.html
sees "  empty.html (no convert)"
if grep -q "  random.html (no convert)" "$dir.log"; then same "$dir/random.html" "$dir/random.orig"; fi
[[ ! -s "$dir/empty.html" ]] || fail "the empty page got bytes"
run "$del" "o\no\n" empty.html random.html
sees "empty.html : Tovarine already removed."
[[ ! -s "$dir/empty.html" ]] || fail "the empty page got bytes"
if grep -q "  random.html (no convert)" "$dir.log"; then same "$dir/random.html" "$dir/random.orig"; fi

# ---- a symbolic link is written through and stays a link; hard links share ----
begin "symbolic and hard links" links
site
ln -s page.html "$dir/link.html"
ln "$dir/page.html" "$dir/hard.html"
run "$add" "" link.html
sees "  link.html -> next.html (1 img)  : OK."
[[ -L "$dir/link.html" ]] || fail "the link is no longer a link"
grep -q "preloadNext" "$dir/page.html" || fail "the linked page was not rewritten"
same "$dir/hard.html" "$dir/page.html"
run "$del" "" hard.html
sees "  hard.html : OK."
same "$dir/page.html" "$dir/page.orig"
same "$dir/link.html" "$dir/page.orig"

# ---- leftover temporary copies are never touched ----
begin "leftover temporary copies" leftover
site
printf 'the only copy of another page' >"$dir/addtov0.tmp"
printf 'the only copy of yet another page' >"$dir/deltov0.tmp"
run "$add" "" page.html
sees ": OK."
run "$del" "" page.html
sees ": OK."
same "$dir/page.html" "$dir/page.orig"
[[ $(cat "$dir/addtov0.tmp") == "the only copy of another page" ]] || fail "addtov0.tmp changed"
[[ $(cat "$dir/deltov0.tmp") == "the only copy of yet another page" ]] || fail "deltov0.tmp changed"
absent "$dir/addtov1.tmp"
absent "$dir/deltov1.tmp"

# ---- a big page: written and given back; then killed in the middle of a rewrite ----
begin "a ${big_mb} MB page" big
next_page >"$dir/next.html"
{ page_with_link; yes '<p>Some text of a page that is long enough to matter.</p>' | head -c $((big_mb * 1000000)); } >"$dir/page.html"
size=$(stat -c %s "$dir/page.html")
cp "$dir/page.html" "$root/big.orig"
run "$add" "" page.html
sees "  page.html -> next.html (1 img)  : OK."
cp "$dir/page.html" "$root/big.added"
run "$del" "" page.html
sees "  page.html : OK."
same "$dir/page.html" "$root/big.orig"

begin "killed in the middle of a rewrite" big
(cd "$dir" && exec "$add" page.html </dev/null 2>/dev/null >/dev/null) &
pid=$!
# Wait until the page has been emptied and is being written anew, then kill.
for _ in $(seq 1 100000); do
  now=$(stat -c %s "$dir/page.html" 2>/dev/null || echo "$size")
  [[ -e "$dir/addtov0.tmp" && $now -lt $size ]] && break
  kill -0 $pid 2>/dev/null || break
done
kill -KILL $pid 2>/dev/null
wait $pid 2>/dev/null
if cmp -s "$dir/page.html" "$root/big.orig"; then
  echo "   the page is whole, as it was"
elif cmp -s "$dir/page.html" "$root/big.added"; then
  echo "   the page is whole, rewritten before the kill"
else
  echo "   the page was cut short; the whole page is in addtov0.tmp"
  same "$dir/addtov0.tmp" "$root/big.orig"
fi
rm -f "$root/big.orig" "$root/big.added" "$dir/page.html" "$dir/addtov0.tmp"

# ---- a named pipe among the pages: never opened, the batch goes on ----
begin "a named pipe between two pages" pipe
site
mkfifo "$dir/pipe.html"
printf '<!-- Tovarine insert -->\n<script>function preloadNext() {}</script>\n<body onLoad="preloadNext()">' >"$dir/ours.html"
(cd "$dir" && timeout 20 "$del" pipe.html ours.html </dev/null >"$dir.out" 2>"$dir.log")
rc=$?
[[ $rc -ne 124 ]] || fail "the run waited on the pipe"
sees "  pipe.html (no convert)"
printed "Not a page, a named pipe or socket : pipe.html"
sees "  ours.html : OK."
(cd "$dir" && timeout 20 "$add" page.html pipe.html </dev/null >"$dir.out" 2>"$dir.log")
[[ $? -ne 124 ]] || fail "the add tool waited on the pipe"
sees "  page.html -> next.html (1 img)  : OK."
sees "  pipe.html (no convert)"
[[ -p $dir/pipe.html ]] || fail "the pipe was replaced"
absent "$dir/addtov0.tmp"

# ---- an argument is one page exactly as given: no other case, no pattern ----
begin "arguments in another case and with * and ?" exact
site
run "$add" "" PAGE.html '*.html' 'pag?.html'
for arg in PAGE.html '*.html' 'pag?.html'; do sees "  $arg (no convert)"; done
sees "0 converted, 3 not converted (3 not found)."
same "$dir/page.html" "$dir/page.orig"
run "$add" "" page.html
sees "  page.html -> next.html (1 img)  : OK."

# ---- Shift-JIS locale: "/" ends a folder named in UTF-8 whatever byte is before it ----
begin "a UTF-8 folder ending in a lead byte under ja_JP.SJIS" sjis
# 画像 (E7 94 BB E5 83 8F): its last byte leads a pair in Shift-JIS.
folder=$'\xe7\x94\xbb\xe5\x83\x8f'
mkdir -p "$dir/$folder"
printf '<html><body>\r\n<a href="p2.html">next</a>\r\n</body></html>\r\n' >"$dir/$folder/p1.html"
printf '<html><body><img src="right.gif"></body></html>\r\n' >"$dir/$folder/p2.html"
printf '<html><body><img src="wrong.gif"></body></html>\r\n' >"$dir/p2.html"
# localedef warns that Shift-JIS is not ASCII-compatible and says so in its exit code.
localedef -c -i ja_JP -f SHIFT_JIS "$root/ja_JP.SJIS" >/dev/null 2>&1
if [[ -d $root/ja_JP.SJIS ]]; then
  (cd "$dir" && LOCPATH=$root LC_ALL=ja_JP.SJIS LANG=ja_JP.SJIS "$add" "$folder/p1.html" </dev/null \
    >"$dir.out" 2>"$dir.log")
  grep -qF 'right.gif' "$dir/$folder/p1.html" || fail "the next page was not taken from the page's own folder"
  grep -qF 'wrong.gif' "$dir/$folder/p1.html" && fail "the next page came from the current folder"
  ls "$dir"/*.tmp "$dir/$folder"/*.tmp >/dev/null 2>&1 && fail "a copy was left"
else
  fail "localedef cannot make ja_JP.SJIS (apt-get install locales)"
fi

echo "$failures failures"
[[ $failures -eq 0 ]]

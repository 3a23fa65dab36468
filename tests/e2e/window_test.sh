#!/usr/bin/env bash
# The tools in their real window, on a virtual X display: the window's title and size,
# the logo and the banner in a screenshot, keys and the close button in the closing
# wait, and message boxes answered with the keyboard and the mouse.
#
# Usage: window_test.sh ADD_TOOL REMOVE_TOOL X_CLOSE_WINDOW SOURCE_DIR ARTIFACT_DIR VERSION_TEXT
# Fails, naming what to install, when Xvfb or the tools that drive it are missing, or the
# build has no window: never passed unrun.
#
# Nothing here waits for a time to pass: every step waits (with a generous bound) for
# what it needs: the window, the box, a line of the log (mirrored to standard error with
# TOVARINE_LOG=stderr). Message boxes block the tool until answered. The keys of the
# closing wait are typed while the tool is held at its first page (strace stops it
# when it first opens the page): they wait in its queue, so that a busy machine cannot
# let the one-second wait pass first.
set -euo pipefail

add_tool=$1 remove_tool=$2 x_close_window=$3 source_dir=$4 artifacts=$5 version_text=$6

declare -A package_of=([Xvfb]=xvfb [xdotool]=xdotool [import]=imagemagick [identify]=imagemagick [strace]=strace)
for program in Xvfb xdotool import identify strace; do
  command -v "$program" >/dev/null || {
    echo "window_test.sh: $program is not installed (sudo apt-get install ${package_of[$program]}, or scripts/setup.sh window as root)"
    exit 1
  }
done

# Without a display a build with the window says why it cannot open one; one without
# the window says so.
probe=$(env -u DISPLAY TOVARINE_UI=gui "$add_tool" 2>&1 </dev/null || true)
if [[ $probe == *"no window support"* ]]; then
  echo "window_test.sh: this build has no window (sudo apt-get install libfltk1.3-dev libx11-dev, then build again)"
  exit 1
fi

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to the given descriptor.
Xvfb -displayfd 9 -screen 0 800x600x24 -nolisten tcp 9>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -1 "$work/display")
export TOVARINE_UI=gui TOVARINE_LOG=stderr LANG=C LC_ALL=

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Starts a tool in the background: its log goes to $work/NAME.log, its pid to $tool_pid.
start() {
  local name=$1; shift
  "$@" >"$work/$name.out" 2>"$work/$name.log" &
  tool_pid=$!
}

# How long a step may wait for what it needs before the test fails: only a broken
# tool takes that long, however busy the machine.
bound=60

# Waits for a text in a log; false when it does not come.
await_log() {
  local started=$SECONDS
  until grep -qF -- "$2" "$work/$1.log"; do
    (( SECONDS - started < bound )) || { echo "log of $1 so far:"; cat "$work/$1.log"; return 1; }
    sleep 0.05
  done
}

# Prints the id of the window titled exactly $1 once it is shown, or fails.
await_window() {
  local id
  id=$(timeout "$bound" xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | tail -1)
  [[ -n $id ]] && echo "$id"
}

# The held page: the tool stops when it first opens it (strace, which runs the tool,
# sends it SIGSTOP at that call), after its window and banner are up, until the test
# lets it go. start_held NAME TOOL [TEXT] starts the tool on it, the page holding TEXT
# (none: an empty page, which the add tool leaves alone); $tool_pid is then strace's,
# whose exit code is the tool's. release NAME lets it go; false when the tool was not
# held within the bound.
held=$work/held.html
start_held() {
  local name=$1 tool=$2
  printf '%s' "${3:-}" >"$held"
  # (The sanitizer build's leak check cannot run under ptrace; every other check does.)
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 start "$name" strace -f -qq -o /dev/null -e trace=openat -e inject=openat:signal=SIGSTOP:when=1 -P "$held" \
    "$tool" "$held"
}
release() {
  local started=$SECONDS child
  until child=$(pgrep -P "$tool_pid") && [[ $(ps -o stat= -p "$child") == [tT]* ]]; do
    (( SECONDS - started < bound )) && kill -0 "$tool_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  kill -CONT "$child"
}

# Waits for the tool to end; its exit code goes to $rc.
finish() { rc=0; wait "$tool_pid" || rc=$?; }

# "R,G,B" of a pixel of a screenshot.
pixel() {
  identify -format "%[fx:round(255*p{$2,$3}.r)],%[fx:round(255*p{$2,$3}.g)],%[fx:round(255*p{$2,$3}.b)]" "$1"
}

# "R,G,B" of the pixel at column $2, row $3 (top row 0) of a picture source.
picture_rgb() {
  awk -v x="$2" -v y="$3" '
    /^#/ { next }
    $1 == "palette" { in_palette = 1; next }
    $1 == "picture" { in_palette = 0; row = 0; next }
    in_palette { palette[entries++] = $1 "," $2 "," $3; next }
    { if (row++ == y) { print palette[index("0123456789ABCDEF", toupper(substr($0, x + 1, 1))) - 1]; exit } }
  ' "$1"
}

# Share of dark pixels in a rectangle of a screenshot, in percent.
ink_percent() {
  identify -format "%[fx:round(100*(1-mean))]" "$1[$2x$3+$4+$5]"
}

# --- The add tool's window: title, size, logo, banner, and "t" in the closing wait ---
start_held add "$add_tool"
window=$(await_window "addTovarineLite V$version_text") || fail "the add tool's window did not appear"
if [[ -n ${window:-} ]]; then
  geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }')
  width=${geometry%x*} height=${geometry#*x}
  (( width >= 360 && width <= 384 && height >= 230 && height <= 272 )) ||
    fail "window size $geometry is not about 384 x 272 outside"
  await_log add "AddTovarineLite V$version_text" || fail "no banner in the log"
  import -window "$window" "$artifacts/window_add.png"
  shot=$artifacts/window_add.png
  for point in "0 0" "20 12" "30 30" "79 49"; do
    read -r x y <<<"$point"
    [[ $(pixel "$shot" $((8 + x)) $((6 + y))) == $(picture_rgb "$source_dir/add/logo.txt" "$x" "$y") ]] ||
      fail "logo pixel ($x, $y) shows $(pixel "$shot" $((8 + x)) $((6 + y)))"
  done
  (( $(ink_percent "$shot" 300 13 0 65) >= 2 )) || fail "the banner row (y 65..77) is blank"
  (( $(ink_percent "$shot" 300 13 0 78) == 0 )) || fail "the row under the banner is not blank"
  xdotool windowfocus --sync "$window" key t
fi
release add || fail "the add tool did not read the held page"
await_log add "done." || fail "no closing line"
await_log add "[T] pushed." || fail "t in the closing wait did not answer"
finish; [[ $rc == 0 ]] || fail "the add tool did not end with 0"

# --- Escape ends the closing wait: a key typed after it is never answered ---
start_held escape "$add_tool"
window=$(await_window "addTovarineLite V$version_text") &&
  xdotool windowfocus --sync "$window" key Escape t || fail "could not type Escape"
release escape || fail "the add tool did not read the held page"
finish; [[ $rc == 0 ]] || fail "Escape: exit code is not 0"
grep -qF "done." "$work/escape.log" || fail "Escape: no closing line"
grep -qF "[T] pushed." "$work/escape.log" && fail "the closing wait went on after Escape"

# --- The close button ends the closing wait and does not close the window ---
# (The held page holds our block: no box comes, and the remove tool takes it out.)
start_held close "$remove_tool" "$(printf '<!-- Tovarine insert -->\n<script>function preloadNext() {}</script>\n<body onload="preloadNext()">')"
window=$(await_window "delTovarineLite V$version_text") || fail "no remove window"
if [[ -n ${window:-} ]]; then
  "$x_close_window" "$window"
  xdotool windowfocus --sync "$window" key t
  release close || fail "the remove tool did not read the held page"
  finish; [[ $rc == 0 ]] || fail "close: exit code is not 0"
  grep -qF "held.html : OK." "$work/close.log" || fail "close: the held page was not converted"
  grep -qF "done." "$work/close.log" || fail "close: no closing line"
  grep -qF "[T] pushed." "$work/close.log" && fail "the closing wait went on after the close button"
fi

# --- OK/Cancel box of the remove tool: Escape cancels, Enter takes OK ---
mkdir -p "$work/site"
cp "$source_dir/tests/fixtures/window/"*.htm "$work/site/"
for answer in Escape Return; do
  start box "$remove_tool" "$work/site/plain.htm"
  box=$(await_window "delTovarine Lite") || fail "no box for a page without <body onload"
  if [[ -n ${box:-} ]]; then
    [[ $answer == Escape ]] && import -window root "$artifacts/window_box.png"
    xdotool windowfocus --sync "$box" key "$answer"
  fi
  finish
  grep -qF "plain.htm" "$work/box.log" || fail "the box's page is not in the log"
  case $answer in
    Escape) [[ $rc == 1 ]] || fail "Escape in the box: exit code $rc, not 1 (Cancel)" ;;
    Return) [[ $rc == 0 ]] && grep -qF "plain.htm (no convert)" "$work/box.log" ||
              fail "Enter in the box: exit code $rc, or no '(no convert)'" ;;
  esac
done

# --- Yes/No boxes of the add tool: No by the mouse, then Yes by Enter ---
start links "$add_tool" "$work/site/first.htm"
await_log links " -> other.htm " && box=$(await_window "AddTovarine : next page select ") ||
  fail "no next-page box for other.htm"
if [[ -n ${box:-} ]]; then
  eval "$(xdotool getwindowgeometry --shell "$box")"  # X Y WIDTH HEIGHT
  xdotool mousemove $((X + WIDTH - 10 - 48)) $((Y + HEIGHT - 12 - 14)) click 1  # No
  await_log links " -> second.htm " && box=$(await_window "AddTovarine : next page select ") &&
    xdotool windowfocus --sync "$box" key Return || fail "no next-page box for second.htm"
fi
finish; [[ $rc == 0 ]] || fail "the add tool with links did not end with 0"
grep -qF "second.htm (1 img)  : OK." "$work/links.log" || fail "first.htm was not converted"
grep -qF "preloadNext" "$work/site/first.htm" || fail "first.htm holds no preload block"

(( failures == 0 )) || { echo "$failures failure(s)"; exit 1; }
echo "window tests passed"

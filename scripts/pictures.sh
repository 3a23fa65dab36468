#!/usr/bin/env bash
# Makes README's pictures from the real programs, so that they show what the programs
# show: the add tool's window after a run over the small manual of the fixtures (no
# question: its pages name their next page), photographed on a virtual display when its
# log ends, and a run in a terminal over the sample photos (a question, should one come,
# answered with Enter), drawn as the terminal shows it.
# Usage: pictures.sh BUILD_DIR OUT_DIR   (writes OUT_DIR/window.png and OUT_DIR/terminal.png)
set -euo pipefail
build=$(realpath "$1") out=$2 top=$(realpath "$(dirname "$0")/..")
add=$build/addTovarineLite
mkdir -p "$out"
out=$(realpath "$out")
declare -A package_of=([Xvfb]=xvfb [xdotool]=xdotool [import]=imagemagick [convert]=imagemagick [python3]=python3)
for program in Xvfb xdotool import convert python3; do
  command -v "$program" >/dev/null ||
    { echo "pictures.sh: $program is not installed (sudo apt-get install ${package_of[$program]})" >&2; exit 1; }
done
font=$(fc-match -f '%{file}' 'DejaVu Sans Mono')
[[ -f $font ]] || { echo "pictures.sh: no monospaced font (sudo apt-get install fonts-dejavu-core)" >&2; exit 1; }

work=$(mktemp -d /tmp/tovarine-pictures-XXXXXX)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# --- The window ---
Xvfb -displayfd 9 -screen 0 800x600x24 -nolisten tcp 9>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || { cat "$work/xvfb.log" >&2; echo "pictures.sh: Xvfb did not start" >&2; exit 1; }
manual=(index.html intro.html install.html usage.html changes.html)
# The window stays a second after its last line: a machine too busy to photograph it
# then tries again.
for attempt in 1 2 3; do
  rm -rf "$work/manual" && cp -r "$top/tests/fixtures/manual" "$work/manual"
  (cd "$work/manual" && DISPLAY=:$(head -1 "$work/display") TOVARINE_UI=gui TOVARINE_LOG=stderr LANG=C LC_ALL= \
    "$add" "${manual[@]}" </dev/null >/dev/null 2>"$work/window.log") &
  tool=$!
  for _ in $(seq 600); do grep -q '^done\.' "$work/window.log" && break; sleep 0.05; done
  id=$(DISPLAY=:$(head -1 "$work/display") xdotool search --onlyvisible --name "^addTovarineLite V" 2>/dev/null | head -1 || true)
  shot=0
  [[ -n $id ]] && DISPLAY=:$(head -1 "$work/display") import -window "$id" "$out/window.png" 2>/dev/null && shot=1
  wait "$tool" || true
  ((shot)) && break
  ((attempt < 3)) || { echo "pictures.sh: the window could not be photographed" >&2; exit 1; }
done

# --- The terminal ---
cp -r "$top/examples" "$work/site"
python3 - "$add" "$work/site" >"$work/terminal.txt" <<'EOF'
import os, pty, re, select, subprocess, sys
# The run on a pseudo-terminal, Enter typed at each prompt; the screen as its lines.
master, slave = pty.openpty()
env = dict(os.environ, TOVARINE_UI="tty", LANG="C.UTF-8", LC_ALL="")
pages = ["photos/index.html", "photos/p1.html", "photos/p2.html", "photos/p3.html"]
proc = subprocess.Popen([sys.argv[1]] + pages, cwd=sys.argv[2], stdin=slave, stdout=slave, stderr=slave, env=env)
os.close(slave)
shown, asked = b"", 0  # asked: where the screen stood at the last answer
while select.select([master], [], [], 30)[0]:
    try:
        chunk = os.read(master, 4096)
    except OSError:
        break
    if not chunk:
        break
    shown += chunk
    if re.search(rb"\[(Y/n|O/c)\][^\n]*$", shown[asked:]):
        os.write(master, b"\n")
        asked = len(shown)
proc.wait()
lines = shown.decode().replace("\r", "").split("\n")
print("$ addTovarineLite " + " ".join(pages))
print("\n".join(line.rstrip() for line in lines).rstrip("\n"))
EOF
convert -font "$font" -pointsize 13 -background '#1d1f21' -fill '#e0e0e0' -bordercolor '#1d1f21' \
  -border 10 label:"$(cat "$work/terminal.txt")" "$out/terminal.png"
echo "pictures: $out/window.png $out/terminal.png"

#!/usr/bin/env bash
# Runs a command inside a Wine session for the Windows tests: a virtual X display
# (Xvfb), the Wine prefix of the Windows build folder (made on first use) and one
# wineserver kept alive for the whole command, so each program starts quickly.
# Usage: wine-session.sh WINBUILD COMMAND...
# When Wine cannot run, the Windows tests fail: they are never passed unrun.
set -euo pipefail

winbuild=$(cd "$1" && pwd)
shift

cannot_run() {
  echo "wine-session: $1; the Windows tests cannot run" >&2
  exit 1
}

# The Debian package that gives each program.
declare -A package_of=([wine]=wine [wineserver]="wine wine64" [Xvfb]=xvfb [xdotool]=xdotool [import]=imagemagick)
for tool in wine wineserver Xvfb xdotool import; do
  command -v "$tool" >/dev/null ||
    cannot_run "$tool is not installed (sudo apt-get install ${package_of[$tool]}, or scripts/setup.sh windows as root)"
done

export WINEPREFIX="$winbuild/wineprefix"
export WINEARCH=win64
export WINEDEBUG=-all
# No prompts to install Mono or Gecko: the tools need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset WINELOADER WINESERVER

# -displayfd lets Xvfb choose a free display and tell us its number.
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -f "$displayfile"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [[ -s $displayfile ]] && break
  sleep 0.1
done
[[ -s $displayfile ]] || cannot_run "Xvfb did not start"
export DISPLAY=":$(cat "$displayfile")"

# Text in the message boxes of a Japanese session needs a font with Japanese glyphs.
make_prefix() {
  wineboot -i >/dev/null 2>&1 || return 1
  local key='HKCU\Software\Wine\Fonts\Replacements'
  for face in "MS UI Gothic" "MS Shell Dlg" "MS Shell Dlg 2" Tahoma; do
    wine reg add "$key" /v "$face" /d "IPAGothic" /f >/dev/null 2>&1 || return 1
  done
  wineserver -w
}
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "wine-session: creating the Wine prefix in $WINEPREFIX" >&2
  make_prefix || { rm -rf "$WINEPREFIX"; cannot_run "wine cannot create its prefix"; }
fi
wineserver -p
# Wine's own services start with the first program and outlive it; started here,
# they hold no output pipe of the tests open (ctest would wait for them).
wine cmd /c exit </dev/null >/dev/null 2>&1 || cannot_run "wine cannot start a program"
"$@"

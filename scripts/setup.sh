#!/usr/bin/env bash
# Makes sure the Debian packages the build needs are installed: installs what is
# missing when run as root, and otherwise names it in one line and fails.
# Usage: setup.sh GROUP...   (groups: build window windows fuzz browser bench dist)
set -euo pipefail

declare -A groups=(
  [build]="cmake make g++ dpkg-dev libgtest-dev locales zlib1g-dev strace"
  [window]="libfltk1.3-dev libx11-dev fonts-ipafont-gothic fonts-dejavu-core libbenchmark-dev xvfb xdotool imagemagick"
  [fuzz]="clang libclang-rt-14-dev"
  [browser]="chromium python3 nodejs node-parse5 locales"
  [bench]="libbenchmark-dev xvfb eatmydata"
  [dist]="dpkg-dev file lintian desktop-file-utils imagemagick man-db xdg-utils libglib2.0-bin"
  [windows]="g++-mingw-w64-x86-64-posix googletest wine wine64 xvfb xdotool locales fonts-ipafont-gothic imagemagick"
)

wanted=()
for g in "$@"; do
  [[ -n "${groups[$g]:-}" ]] || { echo "setup.sh: unknown group $g" >&2; exit 2; }
  read -r -a list <<<"${groups[$g]}"
  wanted+=("${list[@]}")
done

# A package dpkg has installed counts in every "install ok ..." state: one whose triggers
# are still pending (another apt-get is finishing) is there, and asking apt-get again
# would only meet that apt-get's lock.
missing=()
for p in "${wanted[@]}"; do
  [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) == "install ok "* ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Please install these Debian packages first: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}" >&2
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2

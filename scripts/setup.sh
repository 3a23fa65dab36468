#!/usr/bin/env bash
# Makes sure the Debian packages the build needs are installed: installs what is
# missing when run as root, and otherwise names it in one line and fails.
# Usage: setup.sh GROUP...   (groups: build window windows fuzz)
set -euo pipefail

declare -A groups=(
  [build]="cmake make g++ libgtest-dev"
  [windows]="g++-mingw-w64-x86-64-win32 googletest wine wine64 xvfb xdotool xclip locales fonts-ipafont-gothic imagemagick"
)

# The Japanese runs under Wine need the ja_JP.UTF-8 locale (Wine takes code page 932 from it).
ensure_ja_locale() {
  locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$' && return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "Please generate the Japanese locale first: sudo localedef -i ja_JP -f UTF-8 ja_JP.UTF-8" >&2
    return 1
  fi
  echo "Generating the ja_JP.UTF-8 locale" >&2
  localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
}

wanted=()
for g in "$@"; do
  [[ -n "${groups[$g]:-}" ]] || { echo "setup.sh: unknown group $g" >&2; exit 2; }
  read -r -a list <<<"${groups[$g]}"
  wanted+=("${list[@]}")
done

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
after_install() {
  for g in "$@"; do
    if [[ $g == windows ]]; then ensure_ja_locale; fi
  done
}
if [[ ${#missing[@]} -eq 0 ]]; then
  after_install "$@"
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "Please install these Debian packages first: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}" >&2
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
after_install "$@"

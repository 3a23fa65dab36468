#!/usr/bin/env bash
# Makes sure the Debian packages the build needs are installed: installs what is
# missing when run as root, and otherwise names it in one line and fails.
# Usage: setup.sh GROUP...   (groups: build window windows fuzz)
set -euo pipefail

declare -A groups=(
  [build]="cmake make g++ libgtest-dev locales"
  [windows]="g++-mingw-w64-x86-64-win32 googletest wine wine64 xvfb xdotool locales fonts-ipafont-gothic imagemagick"
)

# The Japanese runs need two locales: ja_JP.UTF-8, from which Wine takes code page
# 932, and ja_JP.SJIS, in which our Linux build works in code page 932 itself.
has_locale() { locale -a 2>/dev/null | grep -qix "$1"; }
ensure_ja_locales() {
  has_locale 'ja_JP\.utf-\?8' && has_locale 'ja_JP\.sjis' && return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "Please generate the Japanese locales first: sudo localedef -i ja_JP -f UTF-8 ja_JP.UTF-8;" \
      "sudo localedef -c -i ja_JP -f SHIFT_JIS ja_JP.SJIS" >&2
    return 1
  fi
  echo "Generating the ja_JP.UTF-8 and ja_JP.SJIS locales" >&2
  has_locale 'ja_JP\.utf-\?8' || localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
  # glibc finds Shift-JIS not ASCII-compatible and says so; -c keeps the locale anyway.
  localedef -c --no-warnings=ascii -i ja_JP -f SHIFT_JIS ja_JP.SJIS || has_locale 'ja_JP\.sjis'
}

# Steps that follow the packages of a group.
after_install() {
  for g in "$@"; do
    if [[ $g == windows ]]; then ensure_ja_locales; fi
  done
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

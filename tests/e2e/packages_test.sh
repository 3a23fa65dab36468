#!/usr/bin/env bash
# The packages of make dist: the zip for Windows holds the two programs, the texts for
# Windows users and the licence; the Debian package passes lintian, holds manual
# pages, a changelog, valid desktop entries and theme icons, declares the libraries
# its programs need, and its add tool, unpacked, converts a page in the terminal.
# Usage: packages_test.sh DIST_DIR RELEASE SOURCE_DIR VERSION_TEXT
# (RELEASE names the packages, 1.07; VERSION_TEXT is what the programs call themselves, 1.07e)
set -euo pipefail
dist=$(realpath "$1") version=$2 top=$(realpath "$3") version_text=$4
work=$(mktemp -d /tmp/tovarine-packages-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

zip=$dist/tovarine-lite-$version-windows-x64.zip
debs=("$dist"/tovarine-lite_"$version"_*.deb)
[[ -f $zip && -f ${debs[0]} ]] || { echo "FAILED: no packages in $dist: make dist makes them" >&2; exit 1; }
deb=${debs[0]}

# --- The zip ---
listing=$(cd "$work" && cmake -E tar tf "$zip" | sort | tr '\n' ' ')
[[ $listing == "LICENSE.txt README-ja.txt README.txt addTovarineLite.exe delTovarineLite.exe " ]] ||
  fail "the zip holds: $listing"
mkdir "$work/zip" && (cd "$work/zip" && cmake -E tar xf "$zip")
# Stripped for the zip, each program keeps its version resource (texts in UTF-16).
holds_utf16() {
  perl -0777 -e 'my $want = join("", map { "$_\0" } split //, shift); exit(index(<STDIN>, $want) < 0)' \
    "$2" <"$1"
}
for exe in addTovarineLite.exe delTovarineLite.exe; do
  [[ $(head -c 2 "$work/zip/$exe") == MZ ]] || fail "$exe is no Windows program"
  (( $(stat -c %s "$work/zip/$exe") < 2 * 1024 * 1024 )) || fail "$exe is 2 MB or more"
  holds_utf16 "$work/zip/$exe" "$exe" && holds_utf16 "$work/zip/$exe" "$version_text" ||
    fail "$exe has lost its version resource"
done
for text in README.txt README-ja.txt LICENSE.txt; do
  lines=$(wc -l <"$work/zip/$text") crlf=$(grep -c $'\r$' "$work/zip/$text" || true)
  [[ $lines -gt 0 && $crlf -eq $lines ]] || fail "$text: $crlf of $lines lines end in CR LF"
done
grep -qF "Tovarine Lite $version_text for Windows" "$work/zip/README.txt" || fail "README.txt names no version"
iconv -f UTF-8 -t UTF-8 "$work/zip/README-ja.txt" | grep -q '使い方' || fail "README-ja.txt is no Japanese UTF-8 text"
grep -q "MIT License" "$work/zip/LICENSE.txt" || fail "LICENSE.txt is not the MIT licence"

# --- The Debian package ---
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == tovarine-lite && $(field Version) == "$version" ]] ||
  fail "package $(field Package) version $(field Version)"
depends=$(field Depends)
# Whether Depends names a package (its entries are "name" or "name (>= version)").
declared() {
  local entry
  while IFS= read -r entry; do
    [[ ${entry%% *} == "$1" ]] && return 0
  done < <(sed 's/, */\n/g' <<<"$depends")
  return 1
}
declared fonts-ipafont-gothic || fail "the window's font is not declared: $depends"

dpkg-deb -x "$deb" "$work/root"
# Only the programs and what a desktop needs of them: nothing of the sources, the test
# corpus or the sample site.
while IFS= read -r path; do
  [[ $path =~ ^usr/(bin|share/(applications|pixmaps|icons/hicolor|man/man1|doc/tovarine-lite))/ ]] ||
    fail "the package holds /$path"
done < <(cd "$work/root" && find . -type f -printf '%P\n')
for path in usr/share/doc/tovarine-lite/copyright usr/share/doc/tovarine-lite/changelog.gz; do
  [[ -f $work/root/$path ]] || fail "the package lacks /$path"
done
for program in addTovarineLite delTovarineLite; do
  for path in usr/bin/$program usr/share/applications/$program.desktop usr/share/pixmaps/$program.xpm \
    usr/share/man/man1/$program.1.gz; do
    [[ -f $work/root/$path ]] || fail "the package lacks /$path"
  done
  # Icons in the theme desktops look in, each of the size its folder names.
  for size in 16 32 48 64 128 256; do
    png=$work/root/usr/share/icons/hicolor/${size}x$size/apps/$program.png
    [[ $(identify -format '%m %wx%h' "$png" 2>&1) == "PNG ${size}x$size" ]] ||
      fail "$program's ${size}x$size icon: $(identify "$png" 2>&1)"
  done
  # A valid desktop entry that takes the files dropped on it (%F), and claims no type:
  # a program that rewrites what it opens must never be what opening a page runs.
  entry=$work/root/usr/share/applications/$program.desktop
  validation=$(desktop-file-validate "$entry" 2>&1) || fail "$program.desktop: $validation"
  grep -qx "Exec=$program %F" "$entry" || fail "$program.desktop: $(grep Exec "$entry")"
  grep -q '^MimeType=' "$entry" && fail "$program.desktop claims types: $(grep MimeType "$entry")"
  # The manual page names the program, its environment and its exit codes.
  page=$(MANWIDTH=80 man -l "$work/root/usr/share/man/man1/$program.1.gz" 2>&1)
  for heading in NAME SYNOPSIS DESCRIPTION ENVIRONMENT "EXIT STATUS" FILES EXAMPLES; do
    grep -q "^$heading" <<<"$page" || fail "$program's manual page has no $heading"
  done
  for variable in TOVARINE_UI TOVARINE_LOG LANG; do
    grep -q "$variable" <<<"$page" || fail "$program's manual page does not name $variable"
  done
done
# Every text that ships makes README's promise of the remove tool: byte for byte, with
# two exceptions (never "byte for byte" alone).
promise() {
  local text
  text=$(tr -s ' \r\n' '   ' <<<"$2")
  [[ $text == *"byte for byte, with two exceptions"* ]] || fail "$1 promises otherwise than README: $2"
}
promise "README.txt" "$(cat "$work/zip/README.txt")"
grep -q "例外が二つ" "$work/zip/README-ja.txt" || fail "README-ja.txt promises otherwise than README"
promise "the package's description" "$(field Description)"
promise "the changelog" "$(zcat "$work/root/usr/share/doc/tovarine-lite/changelog.gz")"
promise "delTovarineLite's manual page" "$(MANWIDTH=80 man -l "$work/root/usr/share/man/man1/delTovarineLite.1.gz" 2>&1)"
grep -q "byte for byte, with two" "$top/README.md" || fail "README.md no longer says what the texts promise"

# A native package's changelog: its newest entry is the package's version.
newest=$(zcat "$work/root/usr/share/doc/tovarine-lite/changelog.gz" | head -1)
[[ $newest == "tovarine-lite ($version) "* ]] || fail "the changelog's newest entry is: $newest"

# Debian's own checker finds nothing to object to: no error, no warning; and among its
# pedantic notes, nothing of how the programs are built (hardening, stripping).
command -v lintian >/dev/null || fail "lintian is not installed (scripts/setup.sh dist installs it)"
lintian -I --pedantic --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
if grep -E '^[EW]: ' "$work/lintian" >&2; then fail "lintian objects to $(basename "$deb")"; fi
if grep -E 'hardening-|binary-has-unneeded-section' "$work/lintian" >&2; then
  fail "lintian finds the programs built without Debian's hardening, or not stripped whole"
fi

# Installed where no default program is set, the package changes no default: the
# desktop's cache of types is made over the package's share folder as dpkg's trigger
# makes it, and xdg-mime and GIO are asked with and without that folder.
command -v xdg-mime >/dev/null && command -v gio >/dev/null && command -v update-desktop-database >/dev/null ||
  fail "xdg-mime, gio or update-desktop-database is missing (scripts/setup.sh dist installs them)"
update-desktop-database "$work/root/usr/share/applications"
mkdir -p "$work/home" "$work/none/applications"
defaults() {
  env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/home" XDG_CONFIG_DIRS="$work/none" \
    XDG_DATA_HOME="$work/home" XDG_DATA_DIRS="$1" bash -c \
    'for type in text/html application/xhtml+xml text/plain; do
       echo "$type: $(xdg-mime query default "$type") / $(gio mime "$type" 2>&1 | head -1)"
     done'
}
before=$(defaults "$work/none") after=$(defaults "$work/root/usr/share")
[[ $after == "$before" ]] || fail "the package changes the default programs: $after (before: $before)"
grep -q TovarineLite <<<"$after" && fail "a tool is a default program: $after"

# The package that holds a library ldd found (Debian registers it under /lib or /usr/lib).
owner() {
  local path
  for path in "$1" "/usr$1" "$(realpath "$1")"; do
    dpkg-query -S "$path" 2>/dev/null | head -1 | cut -d: -f1 && return
  done
}
# Every library a program needs itself, as ldd resolves it, belongs to a declared package.
for program in addTovarineLite delTovarineLite; do
  binary=$work/root/usr/bin/$program
  ldd "$binary" >"$work/ldd" || fail "ldd cannot read $program"
  grep -q 'not found' "$work/ldd" && fail "$program: $(grep 'not found' "$work/ldd")"
  while read -r soname; do
    path=$(awk -v so="$soname" '$1 == so && $2 == "=>" { print $3 }' "$work/ldd")
    package=$(owner "$path")
    [[ -n $package ]] || { fail "$program: no package holds $soname ($path)"; continue; }
    declared "$package" || fail "$program needs $soname from $package, which Depends lacks: $depends"
  done < <(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
done

# The unpacked add tool converts a page in the terminal.
cp -r "$top/examples/photos" "$work/site"
(cd "$work/site" && TOVARINE_UI=tty "$work/root/usr/bin/addTovarineLite" index.html </dev/null \
  >"$work/out" 2>"$work/log") || fail "the unpacked add tool ended with $?"
grep -qF "index.html -> p1.html (contents) (2 imgs)  : OK." "$work/log" || fail "the unpacked add tool said: $(cat "$work/log")"
grep -q 'preloadNext' "$work/site/index.html" || fail "the unpacked add tool wrote no preload block"

# A page dropped on the remove tool's launcher: the desktop runs its entry with the
# files for %F, as gio launch does (which returns before the program ends).
(cd "$work/site" && TOVARINE_UI=tty XDG_DATA_DIRS="$work/root/usr/share" PATH="$work/root/usr/bin:$PATH" \
  gio launch "$work/root/usr/share/applications/delTovarineLite.desktop" "$work/site/index.html" </dev/null \
  >"$work/out" 2>"$work/log") || fail "the remove tool's launcher ended with $?"
for ((i = 0; i < 100; i++)); do grep -q '^done\.' "$work/log" && break; sleep 0.1; done
grep -qF "index.html : OK." "$work/log" && ! grep -q preloadNext "$work/site/index.html" ||
  fail "the page dropped on the remove tool's launcher kept its block: $(cat "$work/log")"

((failures == 0)) || { echo "$failures failures" >&2; exit 1; }
echo "packages: all passed"

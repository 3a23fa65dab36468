#!/usr/bin/env bash
# picture_tool: a malformed picture source is refused, and a good one gives a Windows
# icon laid out as Windows reads it, a record with the pixels bottom row first, and
# PNG icons of any size scaled from it.
# Usage: picture_tool_test.sh PICTURE_TOOL
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

palette() { echo palette; for i in $(seq 0 15); do echo "$((i * 16)) $((255 - i * 16)) 7"; done; }
# A 4 x 2 picture: top row 0123, bottom row FEDC.
good() { palette; echo "picture 4 2"; echo 0123; echo FEDC; }

# A good source with one fault.
bad() {
  case $1 in
    no-palette) good | sed '1,17d' ;;
    short-palette) good | sed '3,17d' ;;
    big-value) good | sed 's/^0 255 7$/0 256 7/' ;;
    short-row) good | sed 's/^0123$/012/' ;;
    not-hex) good | sed 's/^0123$/01G3/' ;;
    extra-row) good; echo 0000 ;;
    missing-row) good | sed '$d' ;;
  esac
}
for name in no-palette short-palette big-value short-row not-hex extra-row missing-row; do
  bad "$name" >"$work/$name.txt"
  "$tool" record "$work/$name.txt" "$work/$name.cpp" kBad && fail "$name was accepted"
done

good >"$work/good.txt"
"$tool" record "$work/good.txt" "$work/good.cpp" kGood || fail "a good source was refused"
grep -q "0xFE, 0xDC," "$work/good.cpp" && grep -q "0x01, 0x23," "$work/good.cpp" &&
  [[ $(grep -n "0xFE, 0xDC," "$work/good.cpp" | cut -d: -f1) -lt $(grep -n "0x01, 0x23," "$work/good.cpp" | cut -d: -f1) ]] ||
  fail "the record does not hold the bottom row first"
"$tool" ico "$work/good.txt" "$work/good.ico" 2>/dev/null && fail "a 4 x 2 icon was accepted"

{ palette; echo "picture 32 32"; for _ in $(seq 32); do printf 'F%.0s' $(seq 31); echo 0; done; } >"$work/icon.txt"
"$tool" ico "$work/icon.txt" "$work/icon.ico" || fail "a 32 x 32 icon was refused"
size=$(stat -c %s "$work/icon.ico")
# directory 6 + entry 16 + header 40 + palette 1024 + pixels 1024 + mask 128
[[ $size == 2238 ]] || fail "icon size $size, not 2238"
[[ $(od -An -tx1 -N8 "$work/icon.ico" | tr -d ' \n') == 0000010001002020 ]] || fail "icon directory"
# the last pixel of the bottom row (stored first) is entry 0, the others entry 15
[[ $(od -An -tu1 -j $((6 + 16 + 40 + 1024 + 30)) -N2 "$work/icon.ico" | tr -s ' ') == " 15 0" ]] ||
  fail "icon pixels"

# PNG icons: each pixel the mean of the source pixels it covers. Halved, the last
# column mixes entries 15 (240 15 7) and 0 (0 255 7); doubled, each pixel is a source pixel.
pixel() { convert "$1" -format "%[fx:round(255*p{$2}.r)] %[fx:round(255*p{$2}.g)] %[fx:round(255*p{$2}.b)]" info:; }
"$tool" png "$work/icon.txt" "$work/16.png" 16 || fail "a 16 x 16 PNG was refused"
"$tool" png "$work/icon.txt" "$work/64.png" 64 || fail "a 64 x 64 PNG was refused"
[[ $(identify -format '%m %wx%h' "$work/16.png") == "PNG 16x16" ]] || fail "16.png: $(identify "$work/16.png")"
[[ $(identify -format '%m %wx%h' "$work/64.png") == "PNG 64x64" ]] || fail "64.png: $(identify "$work/64.png")"
[[ $(pixel "$work/16.png" 15,7) == "120 135 7" && $(pixel "$work/16.png" 14,7) == "240 15 7" ]] ||
  fail "16.png's pixels: $(pixel "$work/16.png" 14,7) and $(pixel "$work/16.png" 15,7)"
[[ $(pixel "$work/64.png" 62,63) == "0 255 7" && $(pixel "$work/64.png" 61,0) == "240 15 7" ]] ||
  fail "64.png's pixels: $(pixel "$work/64.png" 61,0) and $(pixel "$work/64.png" 62,63)"
"$tool" png "$work/good.txt" "$work/good.png" 8 2>/dev/null && fail "a PNG of a 4 x 2 picture was accepted"

(( failures == 0 )) || exit 1
echo "picture_tool tests passed"

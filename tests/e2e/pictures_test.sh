#!/usr/bin/env bash
# README's pictures made anew from the built programs (scripts/pictures.sh) have the
# sizes of the committed ones: the same window and the same lines of the terminal run.
# Their pixels are not compared (fonts and their smoothing differ between machines).
# Usage: pictures_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 top=$2
work=$(mktemp -d /tmp/tovarine-pictures-test-XXXXXX)
trap 'rm -rf "$work"' EXIT
"$top/scripts/pictures.sh" "$build" "$work" >/dev/null
failures=0
for picture in window.png terminal.png; do
  made=$(identify -format '%wx%h' "$work/$picture") kept=$(identify -format '%wx%h' "$top/docs/pictures/$picture")
  [[ $made == "$kept" ]] ||
    { echo "FAILED: $picture is $made, docs/pictures/$picture $kept: make pictures makes it anew"; failures=1; }
done
((failures == 0)) && echo "pictures: all passed"

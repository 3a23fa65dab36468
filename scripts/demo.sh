#!/usr/bin/env bash
# Runs both tools on a copy of examples/ and shows what they did; the copy is removed
# at the end.
# With a display the tools open their window and ask in real boxes; without one
# they run in the terminal and the answers below are given for you.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$top" && realpath "${1:-build}")
add="$build/addTovarineLite"
del="$build/delTovarineLite"
# The copies live in a scratch folder that goes when the demo ends.
work=$(mktemp -d "${TMPDIR:-/tmp}/tovarine-demo-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$top/examples" "$work/original"
cp -r "$top/examples" "$work/site"
cd "$work/site"
pages=(photos/index.html photos/p1.html photos/p2.html photos/p3.html
       chapters/chapter1.html chapters/chapter2.html)

# p1.html links to index.html and p2.html: "n" to the first offer, "y" to the second;
# p2.html offers its next page first, so one "y" does.
answers=$'n\ny\ny\n'

run() {
  if [[ -n "${DISPLAY:-}" && "${TOVARINE_UI:-}" != tty ]]; then
    "$@" || true
  else
    TOVARINE_UI=tty "$@" <<<"$answers" || true
  fi
}

echo "== The add tool on ${#pages[@]} pages (in $work/site)"
run "$add" "${pages[@]}"
echo
echo "== What changed in photos/p1.html"
diff -u "$work/original/photos/p1.html" photos/p1.html | sed -n '3,$p' | tr -d '\r' || true
echo
echo "== The remove tool on the same pages"
run "$del" "${pages[@]}"
echo
echo "== Compared with the originals (a blank line stays where the add tool put one in front of <body>)"
for p in "${pages[@]}"; do
  changes=$(diff <(tr -d '\r' <"$work/original/$p") <(tr -d '\r' <"$p") | grep '^[<>]' || true)
  if [[ -z "$changes" ]]; then
    echo "  $p: identical"
  elif ! grep -qv '^> $' <<<"$changes"; then
    echo "  $p: one blank line added, nothing else"
  else
    echo "  $p: DIFFERS"; diff "$work/original/$p" "$p"
  fi
done
echo
echo "The copies in $work are removed now; examples/ itself was never touched."

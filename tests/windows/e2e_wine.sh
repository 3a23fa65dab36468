#!/usr/bin/env bash
# Runs the .exe files under Wine on the sites of scenarios.txt and checks each step
# against the Linux build run with the same answers in terminal mode: the pages
# (byte for byte), the message boxes (caption and text, in order) and the exit code.
# Under Wine the boxes are answered by xdotool. While a tool runs, its window is
# photographed into the artifacts folder, and the log's banner must show letters there.
#
# Usage: e2e_wine.sh TOP ARTIFACTS LINUX_ADD LINUX_DEL WIN_ADD WIN_DEL
# Runs inside scripts/wine-session.sh (display, prefix and wineserver).
set -euo pipefail
top=$(realpath "$1") artifacts=$(realpath -m "$2")
declare -A linux_tool=([add]=$(realpath "$3") [remove]=$(realpath "$4"))
declare -A wine_tool=([add]=$(realpath "$5") [remove]=$(realpath "$6"))
declare -A window_title=([add]=addTovarineLite [remove]=delTovarineLite)
# Upper bound for one run, so that a box nobody answers cannot hang the suite.
run_limit=60

[[ -n "${DISPLAY:-}" && -n "${WINEPREFIX:-}" ]] || {
  echo "e2e_wine.sh: run it through scripts/wine-session.sh" >&2
  exit 2
}
mkdir -p "$artifacts"
work=$(mktemp -d /tmp/tovarine-wine-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The Linux build works in code page 932 under a Shift-JIS locale, built here.
localedef -c -i ja_JP -f SHIFT_JIS "$work/ja_JP.SJIS" >/dev/null 2>&1 || [[ -d $work/ja_JP.SJIS ]] || {
  echo "e2e_wine.sh: cannot build the ja_JP.SJIS locale" >&2
  exit 1
}
# Wine takes code page 932 from a UTF-8 Japanese locale.
localedef -i ja_JP -f UTF-8 "$work/ja_JP.UTF-8" >/dev/null 2>&1 || [[ -d $work/ja_JP.UTF-8 ]] || {
  echo "e2e_wine.sh: cannot build the ja_JP.UTF-8 locale" >&2
  exit 1
}

failures=0
declare -A logs_seen=()  # languages whose log was photographed and checked
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# Environment of a run: the Linux tool in terminal mode, or Wine, in the language.
linux_env() {
  case $1 in
    en) echo "LC_ALL=C.UTF-8 LANG=C.UTF-8" ;;
    ja) echo "LOCPATH=$work LC_ALL=ja_JP.SJIS LANG=ja_JP.SJIS" ;;
  esac
}
wine_env() {
  case $1 in
    en) echo "LC_ALL=C.UTF-8 LANG=C.UTF-8" ;;
    ja) echo "LOCPATH=$work LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8" ;;
  esac
}
# The Linux build's texts are in the language's ANSI code page, and so are the file
# names of a site unless its scenario names another encoding; Wine keeps names in UTF-8.
code_page() { [[ $1 == ja ]] && echo CP932 || echo UTF-8; }
to_ansi() { iconv -f UTF-8 -t "$(code_page "$lang")"; }
from_ansi() { iconv -f "$(code_page "$lang")" -t UTF-8; }
to_names() { iconv -f UTF-8 -t "$names"; }
from_names() { iconv -f "$names" -t UTF-8; }

# Copies the site to $2 with its names converted to UTF-8.
copy_with_utf8_names() {
  local from=$1 to=$2 rel name
  while IFS= read -r -d '' rel; do
    name=$(printf '%s' "$rel" | from_names)
    mkdir -p "$to/$(dirname "$name")"
    cp "$from/$rel" "$to/$name"
  done < <(cd "$from" && find . -type f -print0)
}

# The boxes as Windows shows them in the language's code page: a character the code
# page lacks (in a name) as "?".
as_in_code_page() {
  local cp
  [[ $lang == ja ]] && cp=cp932 || cp=cp1252
  CODE_PAGE=$cp perl -CS -MEncode -pe '$_ = decode($ENV{CODE_PAGE}, encode($ENV{CODE_PAGE}, $_, sub { "?" }))' 
}

# The boxes a terminal run showed: "[caption]" then the text, each box closed by a
# line holding only "--".
linux_boxes() {
  from_ansi <"$1" | perl -0777 -ne \
    'while (/\r\n\[([^\r\n]*)\]\r\n(.*?)\r\n\[(?:Y\/n|O\/c)\] /sg) { print "[$1]\n$2\n--\n" }'
}

# The boxes of a Wine run, from the captions xdotool read and the texts that Wine's
# msgbox channel traced (L"..." with \xxxx for characters beyond ASCII).
wine_boxes() {
  perl -CS -e '
    open(my $c, "<:encoding(UTF-8)", $ARGV[0]) or die;
    my @captions = <$c>;
    chomp @captions;
    open(my $t, "<", $ARGV[1]) or die;
    my @texts;
    my %escape = (r => "\r", n => "\n", t => "\t");
    while (<$t>) {
      next unless /msgbox:MSGBOX_OnInit L"(.*)"\s*$/;
      my $text = $1;
      $text =~ s/\\(?:([0-9a-fA-F]{4})|(.))/defined $1 ? chr(hex $1) : ($escape{$2} \/\/ $2)/ge;
      push @texts, $text;
    }
    my $n = @captions > @texts ? @captions : @texts;
    print "[", $captions[$_] // "", "]\n", $texts[$_] // "", "\n--\n" for 0 .. $n - 1;
  ' "$1" "$2"
}

# Key that answers a box under Wine: the buttons' mnemonics, Enter for OK, Escape
# for Cancel.
answer_key() {
  case $1 in
    y) echo y ;;
    n) echo n ;;
    o) echo Return ;;
    c) echo Escape ;;
  esac
}

# Visible windows other than the tools' main windows: the running tool's message boxes.
# A window that goes while it is looked at is none.
find_box() {
  local id name
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
    [[ $name == addTovarineLite\ * || $name == delTovarineLite\ * ]] && continue
    echo "$id"
    return
  done
}
main_window() {
  xdotool search --onlyvisible --name "^${window_title[$tool]} " 2>/dev/null | head -1
}
main_window_up() { [[ -n $(main_window) ]]; }
# The window as the screen shows it, cut from a photograph of the whole screen: a
# photograph of the window alone can come out black while Wine puts a box up over it.
photograph_window() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || return 0
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2" 2>/dev/null || true
}

# The banner row of the log (y 65 to 77 of the window's inside) shows letters: its
# columns of ink take many different shapes. A font without the letters draws every
# character as the same empty box, which gives two or three shapes.
banner_shows_text() {
  local shapes
  shapes=$(convert "$1" -crop 376x13+0+65 +repage -colorspace Gray txt:- | perl -ne '
    next unless /^(\d+),(\d+): \((\d+)/;
    $column{$1}[$2] = $3 < 160 ? 1 : 0;
    END {
      my %shape;
      for my $x (keys %column) {
        my $s = join "", map { $_ // 0 } @{$column{$x}};
        $shape{$s} = 1 if $s =~ /1/;
      }
      print scalar keys %shape;
    }')
  ((shapes >= 10))
}
# The X server takes a moment to drop the windows of a program that has ended.
wait_for_empty_screen() {
  local started=$SECONDS
  while xdotool search --onlyvisible --name . >/dev/null 2>&1 && ((SECONDS - started < 10)); do
    sleep 0.1
  done
}
gone() { ! xdotool getwindowname "$1" >/dev/null 2>&1; }

# Runs the .exe in $1 on the step's pages, answering its boxes; sets $wine_code.
run_wine() {
  local dir=$1 shot=$2 answers=("${step_answers[@]}") pages=() p caption main
  for p in "${step_pages[@]}"; do pages+=("${p//\//\\}"); done
  rm -f "$shot"-*.png  # shots of an earlier run of the suite
  wait_for_empty_screen
  (cd "$dir" && exec env $(wine_env "$lang") WINEDEBUG=-all,+msgbox \
    wine "${wine_tool[$tool]}" "${pages[@]}") >"$work/wine.out" 2>"$work/wine.trace" &
  local pid=$! started=$SECONDS seen_window=0 box
  : >"$work/captions"
  while kill -0 "$pid" 2>/dev/null; do
    if ((SECONDS - started > run_limit)); then
      fail "$where: still running after ${run_limit}s"
      kill "$pid"
      break
    fi
    if ((!seen_window)) && main_window_up; then
      seen_window=1
      import -window root "$shot-window.png" 2>/dev/null || true
    fi
    box=$(find_box)
    if [[ -z $box ]]; then
      sleep 0.1
      continue
    fi
    caption=$(xdotool getwindowname "$box" 2>/dev/null) || continue
    [[ -f $shot-box.png ]] || import -window root "$shot-box.png" 2>/dev/null || true
    # (a box of a usage error comes before any window: there is no log to photograph)
    main=$(main_window || true)
    [[ -f $shot-log.png || -z $main ]] || photograph_window "$main" "$shot-log.png"
    echo "$caption" >>"$work/captions"
    if ((${#answers[@]} == 0)); then
      fail "$where: a box beyond the scenario's answers: $caption"
      kill "$pid"
      break
    fi
    xdotool windowfocus --sync "$box"
    xdotool key "$(answer_key "${answers[0]}")"
    answers=("${answers[@]:1}")
    while ! gone "$box" && kill -0 "$pid" 2>/dev/null && ((SECONDS - started <= run_limit)); do
      sleep 0.05
    done
  done
  wine_code=0
  wait "$pid" || wine_code=$?
}

# Runs the Linux tool on the step's pages with the answers on standard input.
run_linux() {
  local dir=$1 pages=() p
  for p in "${step_pages[@]}"; do pages+=("$(printf '%s' "$p" | to_names)"); done
  linux_code=0
  (cd "$dir" && printf '%s\n' "${step_answers[@]}" |
    env $(linux_env "$lang") TOVARINE_UI=tty "${linux_tool[$tool]}" "${pages[@]}") \
    >"$work/linux.out" 2>"$work/linux.err" || linux_code=$?
}

# Both copies must hold the same files with the same bytes.
compare_sites() {
  (cd "$work/wine" && find . -type f | sort) >"$work/wine.files"
  (cd "$work/linux" && find . -type f | from_names | sort) >"$work/linux.files"
  diff -u "$work/linux.files" "$work/wine.files" >&2 || fail "$where: different files"
  local name
  while IFS= read -r name; do
    cmp "$work/linux/$(printf '%s' "$name" | to_names)" "$work/wine/$name" >&2 ||
      fail "$where: $name differs"
  done <"$work/wine.files"
}

# Sets step_answers from one system's ANSWERS.
take_answers() { [[ $1 == - ]] && step_answers=() || IFS=, read -r -a step_answers <<<"$1"; }

run_step() {
  where="$scenario step $step ($tool)"
  # LINUX/WINE: the systems ask apart (Windows opens a name in any case of its letters).
  local linux_answers=${1%/*} wine_answers=${1#*/}
  shift
  step_pages=("$@")
  take_answers "$linux_answers"
  local linux_count=${#step_answers[@]}
  run_linux "$work/linux"
  take_answers "$wine_answers"
  run_wine "$work/wine" "$artifacts/$scenario-$step-$tool"
  local log_shot=$artifacts/$scenario-$step-$tool-log.png
  if [[ -f $log_shot ]]; then
    banner_shows_text "$log_shot" || fail "$where: the banner in $log_shot shows no letters"
    logs_seen[$lang]=1
  fi
  [[ $linux_code -eq $wine_code ]] || fail "$where: exit code $wine_code under Wine, $linux_code on Linux"
  linux_boxes "$work/linux.err" | as_in_code_page >"$work/linux.boxes"
  wine_boxes "$work/captions" "$work/wine.trace" >"$work/wine.boxes"
  if [[ $linux_answers == "$wine_answers" ]]; then
    diff -u "$work/linux.boxes" "$work/wine.boxes" >&2 || fail "$where: different message boxes"
  else
    [[ $(grep -c '^--$' "$work/linux.boxes") -eq $linux_count ]] ||
      fail "$where: the Linux run showed other boxes than its $linux_count: $(cat "$work/linux.boxes")"
  fi
  cp "$work/wine.boxes" "$artifacts/$scenario-$step-$tool.boxes"
  compare_sites
  echo "$where: $(grep -c '^--$' "$work/wine.boxes" || true) boxes, exit code $wine_code"
}

start_scenario() {
  scenario=$1 lang=$3 names=${4:-$(code_page "$3")} step=0
  rm -rf "$work/linux" "$work/wine" "$work/start"
  cp -r "$top/$2" "$work/linux"
  copy_with_utf8_names "$top/$2" "$work/wine"
  cp -r "$work/wine" "$work/start"
}

# Each page got its block, with an image line, and the onLoad that calls it.
check_converted() {
  local page
  for page in "$@"; do
    grep -q 'nextImg1\.src=' "$work/wine/$page" && grep -q 'onLoad="preloadNext()"' "$work/wine/$page" ||
      fail "$scenario: $page was not converted"
  done
}

# Each page is byte for byte what it was when the scenario began.
check_same() {
  local page
  for page in "$@"; do
    cmp "$work/start/$page" "$work/wine/$page" >&2 || fail "$scenario: $page is not what it was"
  done
}

while read -r first rest; do
  [[ -z $first || $first == \#* ]] && continue
  if [[ $first == scenario ]]; then
    # shellcheck disable=SC2086
    start_scenario $rest
  elif [[ $first == converted || $first == same ]]; then
    # shellcheck disable=SC2086
    check_$first $rest
  else
    step=$((step + 1))
    tool=$first
    # shellcheck disable=SC2086
    run_step $rest
  fi
done <"$top/tests/windows/scenarios.txt"

for lang in en ja; do
  [[ -n ${logs_seen[$lang]:-} ]] || fail "no photograph of the log in language $lang"
done
((failures == 0)) || { echo "$failures failures" >&2; exit 1; }
echo "Wine end-to-end: all passed"

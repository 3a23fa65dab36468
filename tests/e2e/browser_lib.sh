# What the browser tests share, sourced by each: a scratch folder, a failure count,
# headless Chromium and a local HTTP server. Set `work_prefix` before sourcing.
# Fails, naming what to install, when Chromium or python3 is missing: never passed unrun.

work=$(mktemp -d "${TMPDIR:-/tmp}/tovarine-${work_prefix:-browser}-XXXXXX")
server=
cleanup() {
  [[ -n $server ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

cannot_run() {
  echo "$(basename "$0"): $*; the test cannot run" >&2
  exit 1
}
chromium=$(command -v chromium || command -v chromium-browser) ||
  cannot_run "no chromium installed (sudo apt-get install chromium, or scripts/setup.sh browser as root)"
command -v python3 >/dev/null || cannot_run "no python3 installed (sudo apt-get install python3)"
# Chromium's sandbox refuses to run as root; an ordinary user keeps it.
sandbox=()
[[ $(id -u) -eq 0 ]] && sandbox=(--no-sandbox)

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# serve DIR: serves DIR on $port, its log in $work/server.log, once it answers.
serve() {
  python3 -u -m http.server "$port" --bind 127.0.0.1 --directory "$1" >"$work/server.log" 2>&1 &
  server=$!
  for _ in $(seq 50); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null && break
    sleep 0.1
  done
}

# browse PATH: loads the served page until the browser's virtual time has run out,
# its DOM in $work/dom.out; a line on the console is a failure.
browse() {
  local profile
  profile=$(mktemp -d "$work/profile-XXXXXX")
  timeout 60 "$chromium" --headless=new "${sandbox[@]}" --disable-gpu --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$profile" --enable-logging=stderr --v=0 --virtual-time-budget=5000 \
    --dump-dom "http://127.0.0.1:$port/$1" >"$work/dom.out" 2>"$work/browser.log"
  local code=$?
  if ! grep -q "</html>" "$work/dom.out"; then
    cat "$work/browser.log" "$work/server.log" >&2
    cannot_run "chromium did not load the page (exit code $code)"
  fi
  if grep -a ":CONSOLE" "$work/browser.log" >&2; then fail "$1: the console shows the lines above"; fi
}

# finish NAME: the verdict, with the server's log when something failed.
finish() {
  if ((failures > 0)); then
    echo "the server's log:" >&2
    cat "$work/server.log" >&2
    exit 1
  fi
  echo "$1: all passed"
}

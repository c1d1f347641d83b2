# Helpers for end-to-end tests of the real host under a private virtual display.
# Each test sources this with ICX set to the host executable.
set -euo pipefail

T=$(mktemp -d /tmp/icx-e2e.XXXXXX)
export XDG_DATA_HOME=$T/data XDG_CACHE_HOME=$T/cache XDG_CONFIG_HOME=$T/config XDG_RUNTIME_DIR=$T/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export NO_AT_BRIDGE=1
unset WAYLAND_DISPLAY
XVFB_PID=
HOST_PID=
SERVER_PID=
STARTED_GROUPS=()

cleanup() {
  [[ -n "$HOST_PID" ]] && kill "$HOST_PID" 2>/dev/null || true
  [[ -n "$XVFB_PID" ]] && kill "$XVFB_PID" 2>/dev/null || true
  local g
  for g in "${STARTED_GROUPS[@]}"; do kill -- "-$g" 2>/dev/null || true; done
  wait 2>/dev/null || true
  # The host's web processes may go on writing their caches (Mesa's shader cache) for a moment after
  # it ended: a removal that races them is tried again rather than failing a test that passed.
  local i
  for ((i = 0; i < 50; i++)); do
    rm -rf "$T" 2>/dev/null && break
    sleep 0.1
  done
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for f in "$T"/out "$T"/err; do [[ -f "$f" ]] && { echo "--- $f" >&2; tail -n 30 "$f" >&2; }; done
  exit 1
}

start_display() {
  local fifo=$T/displayfd
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" 2>"$T/xvfb.log" &
  XVFB_PID=$!
  local num
  read -r -t 15 num <"$fifo" || fail "Xvfb did not start"
  export DISPLAY=":$num"
}

# in_group VAR COMMAND...: COMMAND in the background in a session of its own, its id in VAR; the
# clean-up ends the whole group, so whatever it started ends too (python3 may be a version manager's
# shim that runs the interpreter as its child, which a kill of the shim alone would leave running).
in_group() {
  local var=$1
  shift
  setsid "$@" &
  printf -v "$var" '%s' "$!"
  STARTED_GROUPS+=("$!")
}

# serve_page: the plain web page as the README serves it — the web build's output ($ICX_WEB_DIST) with
# the built-in set ($ICX_GAMEDATA) as gamedata/ — from a local server on a free port, at $PAGE_URL.
# The site links to both, so the build's folders (which the host packs) stay as they are.
serve_page() {
  [[ -d "${ICX_WEB_DIST:-}" && -f "${ICX_GAMEDATA:-}/manifest.json" ]] || fail "no web build or data set to serve"
  local site=$T/site f
  mkdir -p "$site"
  for f in "$ICX_WEB_DIST"/*; do ln -s "$f" "$site/"; done
  ln -s "$ICX_GAMEDATA" "$site/gamedata"
  in_group SERVER_PID python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$site" >"$T/server.log" 2>&1
  wait_for_line '^Serving HTTP on .* port [0-9]+' 10 "$T/server.log"
  PAGE_URL="http://127.0.0.1:$(sed -nE 's/^Serving HTTP on .* port ([0-9]+).*/\1/p' "$T/server.log" | head -n 1)/"
}

# test_gamedata: GAMEDATA holds host options serving a stand-in built-in set (the required files and
# their manifest), for tests that need the boot to get past the game files.
test_gamedata() {
  local dir=$T/gamedata f
  "$ICX_FIXTURE" gamedata "$dir" || fail "could not make the test game data"
  GAMEDATA=()
  for f in "$dir"/*; do GAMEDATA+=(--test-file "/gamedata/$(basename "$f")=$f"); done
}

# field JSON KEY: the value of KEY in a one-line JSON object (e.g. a probe line), as written there.
field() { sed -E "s/.*\"$2\":([^,}]*).*/\1/" <<<"$1"; }

# start_host ARGS...: the host in the background, console lines in $T/out.
start_host() {
  "$ICX" "$@" >"$T/out" 2>"$T/err" &
  HOST_PID=$!
}

stop_host() {
  [[ -n "$HOST_PID" ]] || return 0
  kill "$HOST_PID" 2>/dev/null || true
  wait "$HOST_PID" 2>/dev/null || true
  HOST_PID=
}

# wait_for_line REGEX [SECONDS [FILE]]: until a line of the host's standard output (or FILE) matches.
wait_for_line() {
  local re=$1 limit=${2:-30} file=${3:-$T/out} i
  for ((i = 0; i < limit * 10; i++)); do
    grep -qE -- "$re" "$file" 2>/dev/null && return 0
    if [[ -n "$HOST_PID" ]] && ! kill -0 "$HOST_PID" 2>/dev/null; then fail "host ended before printing /$re/"; fi
    sleep 0.1
  done
  fail "no line matching /$re/ within ${limit}s"
}

# visible_windows: "id<TAB>title<TAB>width<TAB>height" for each viewable top-level window.
visible_windows() {
  local id
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    local info
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    grep -q 'Map State: IsViewable' <<<"$info" || continue
    local title w h
    title=$(xdotool getwindowname "$id" 2>/dev/null || true)
    w=$(awk '/Width:/ {print $2}' <<<"$info")
    h=$(awk '/Height:/ {print $2}' <<<"$info")
    printf '%s\t%s\t%s\t%s\n' "$id" "$title" "$w" "$h"
  done
}

# wait_for_window TITLE [SECONDS]: until a viewable window with exactly that title exists.
wait_for_window() {
  local title=$1 limit=${2:-30} i
  for ((i = 0; i < limit * 10; i++)); do
    visible_windows | awk -F'\t' -v t="$title" '$2 == t {found=1} END {exit !found}' && return 0
    sleep 0.1
  done
  fail "no visible window titled '$title' within ${limit}s"
}

#!/usr/bin/env bash
# Where the game files come from: the built-in set (the generated one); `import` opens the panel on
# purpose; a damaged archive is refused and nothing is stored; an imported set is stored and
# preferred on the next start.
source "$(dirname "$0")/lib.sh"
start_display
"$ICX_FIXTURE" zip "$T/ICX.ZIP" || fail "no zip fixture"
"$ICX_FIXTURE" zip "$T/BROKEN.ZIP" damaged || fail "no damaged zip fixture"
ZIPS=(--test-file "/test/ICX.ZIP=$T/ICX.ZIP" --test-file "/test/BROKEN.ZIP=$T/BROKEN.ZIP")

restart() {
  stop_host
  : >"$T/out"
  start_host "${ZIPS[@]}" "$@"
}

start_host "${ZIPS[@]}" --query probe
wait_for_line '^\[gamedata\] game files: built-in, [0-9]+ files$'
wait_for_line '^\[probe\] .*"boot":"RUNNING"'

restart --query 'import&importfrom=/test/BROKEN.ZIP'
wait_for_line "^\[gamedata\] waiting for the player's game files$"
wait_for_line '^warning: \[gamedata\] import failed: The archive is damaged\.$'
grep -q 'game files:' "$T/out" && fail "the boot went on after a failed import"

restart --query probe
wait_for_line '^\[gamedata\] game files: built-in, [0-9]+ files$'  # nothing was stored

restart --query 'import&importfrom=/test/ICX.ZIP&probe'
wait_for_line '^\[gamedata\] imported 4 game files$'
wait_for_line '^\[gamedata\] game files: imported, 4 files$'
wait_for_line '^\[probe\] .*"boot":"RUNNING"'

restart --query probe
wait_for_line '^\[gamedata\] game files: stored, 4 files$'
wait_for_line '^\[probe\] .*"boot":"RUNNING"'
echo "ok"

#!/usr/bin/env bash
# F11 asks the window system for fullscreen and the setting follows the state the window really took.
# A bare virtual display has no window manager to grant it: the window and the setting stay as they
# are, however long the host waits for an answer.
source "$(dirname "$0")/lib.sh"
start_display
test_gamedata

window_size() {
  visible_windows | awk -F'\t' '$2 == "Ironclash 3870 Divedodedo" {print $3 "x" $4; exit}'
}

start_host "${GAMEDATA[@]}" --query 'probe&nosetup'
wait_for_line '^\[probe\] .*"boot":"RUNNING"' 60
wait_for_window "Ironclash 3870 Divedodedo"
before=$(window_size)
grep -q '^\[probe\] .*"fullscreen":false' "$T/out" || fail "the setting starts on"
id=$(xdotool search --onlyvisible --name '^Ironclash 3870 Divedodedo$' | head -n 1)
xdotool windowfocus --sync "$id" 2>/dev/null || true
xdotool key --window "$id" F11
# The host answers after at most 2 s.
wait_for_line '^\[engine\] fullscreen toggled: now off' 10
! grep -q '^\[probe\] .*"fullscreen":true' "$T/out" || fail "the setting claims a fullscreen the window never took"
grep -q 'fullscreen failed' "$T/out" && fail "the window operation failed: $(grep 'fullscreen failed' "$T/out")"
[[ $(window_size) == "$before" ]] || fail "the window changed from $before to $(window_size)"
echo "ok: the window stays $before and the setting off"

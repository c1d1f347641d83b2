#!/usr/bin/env bash
# F2 switches the look; the changed setting is still there after a restart.
source "$(dirname "$0")/lib.sh"
start_display
test_gamedata
start_host "${GAMEDATA[@]}" --query probe
wait_for_line '^\[probe\] .*"boot":"RUNNING".*"look":"remastered"'
wait_for_window "Ironclash 3870 Divedodedo" 10
id=$(visible_windows | awk -F'\t' '$2 == "Ironclash 3870 Divedodedo" {print $1}')
xdotool windowfocus --sync "$id" 2>/dev/null || true
xdotool key --window "$id" F2
wait_for_line '^\[renderer\] look: classic$' 10
wait_for_line '^\[probe\] .*"look":"classic"'
stop_host
: >"$T/out"
start_host "${GAMEDATA[@]}" --query probe
wait_for_line '^\[probe\] .*"boot":"RUNNING".*"look":"classic"'
echo "ok"

#!/usr/bin/env bash
# The classic credits run from CREDITS.BK; a key leaves them, which quits: the desktop window closes
# and the host ends, all from the built-in set. ICX_SCREENSHOTS=DIR keeps the screenshot.
source "$(dirname "$0")/lib.sh"
start_display
start_host --query 'scene=CREDITS&probe'
wait_for_line '^\[probe\] .*"boot":"RUNNING"' 60
line=$(grep '^\[probe\] .*"boot":"RUNNING"' "$T/out" | head -n 1)
[[ $(field "$line" scene) == '"CREDITS"' ]] || fail "the game did not start in the credits: $line"
wait_for_window "Ironclash 3870 Divedodedo" 10
id=$(visible_windows | awk -F'\t' '$2 == "Ironclash 3870 Divedodedo" {print $1}')
sleep 2
import -window "$id" "$T/credits.png" || fail "no screenshot"
[[ -n "${ICX_SCREENSHOTS:-}" ]] && mkdir -p "$ICX_SCREENSHOTS" && cp "$T/credits.png" "$ICX_SCREENSHOTS/credits.png"
# Something is drawn: not all black, with some bright pixels (text, lines, sprites).
stats=$(convert "$T/credits.png" -colorspace Gray -format '%[fx:mean] %[fx:maxima]' info:)
echo "credits screenshot brightness (mean, max): $stats"
read -r mean max <<<"$stats"
(($(echo "$mean > 0.002 && $max > 0.3" | bc))) || fail "the credits screenshot is black"
# The scene still runs: its tick counters advance.
t0=$(field "$(grep '^\[probe\] ' "$T/out" | tail -n 1)" dynamicTicks)
sleep 1.5
t1=$(field "$(grep '^\[probe\] ' "$T/out" | tail -n 1)" dynamicTicks)
((t1 > t0)) || fail "the credits do not tick"
xdotool windowfocus --sync "$id" 2>/dev/null || true
xdotool key --window "$id" Escape
for ((i = 0; i < 100; i++)); do
  kill -0 "$HOST_PID" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$HOST_PID" 2>/dev/null && fail "the host did not end after the credits were left"
wait "$HOST_PID" && rc=0 || rc=$?
HOST_PID=
((rc == 0)) || fail "the host ended with status $rc"
echo "ok"

#!/usr/bin/env bash
# The intro plays from INTRO.BK in the classic look and, when it ends after 25 s, the game goes on to
# the main menu, all from the built-in set. ICX_SCREENSHOTS=DIR keeps the screenshot.
source "$(dirname "$0")/lib.sh"
start_display
start_host --query 'scene=INTRO&probe&lskey=icx3870r.settings&lsset=%7B%22video%22%3A%7B%22graphics%22%3A%22classic%22%7D%7D'
wait_for_line '^\[probe\] .*"boot":"RUNNING"' 60
line=$(grep '^\[probe\] .*"boot":"RUNNING"' "$T/out" | head -n 1)
[[ $(field "$line" scene) == '"INTRO"' ]] || fail "the game did not start in the intro: $line"
[[ $(field "$line" renderer) == '"classic"' ]] || fail "no renderer: $line"
wait_for_window "Ironclash 3870 Divedodedo" 10
id=$(visible_windows | awk -F'\t' '$2 == "Ironclash 3870 Divedodedo" {print $1}')
sleep 2  # past the fade-in
import -window "$id" "$T/intro.png" || fail "no screenshot"
[[ -n "${ICX_SCREENSHOTS:-}" ]] && mkdir -p "$ICX_SCREENSHOTS" && cp "$T/intro.png" "$ICX_SCREENSHOTS/intro.png"
# Something is drawn: not all black, with some bright pixels (text, lines, sprites).
stats=$(convert "$T/intro.png" -colorspace Gray -format '%[fx:mean] %[fx:maxima]' info:)
echo "intro screenshot brightness (mean, max): $stats"
read -r mean max <<<"$stats"
(($(echo "$mean > 0.002 && $max > 0.3" | bc))) || fail "the intro screenshot is black"
# 2500 dynamic ticks of 10 ms, then the fade-out: the menu within about 26 s.
wait_for_line '^\[probe\] .*"scene":"MENU"' 45
grep -q 'scene could not open' "$T/out" && fail "a scene failed: $(grep 'scene could not open' "$T/out" | head -n 1)"
last=$(grep '^\[probe\] ' "$T/out" | tail -n 1)
[[ $(field "$last" errors) == 0 ]] || fail "frames failed: $last"
echo "ok"

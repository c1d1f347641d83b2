#!/usr/bin/env bash
# The game window opens at its size with its title, and its page runs the wasm module.
source "$(dirname "$0")/lib.sh"
start_display
start_host --query 'fetchprobe=/assets/main.wasm,/assets/main.js,/no/such/file.js,/gamedata/NOTHERE.AF'
wait_for_line '^\[boot\] Ironclash 3870 Divedodedo 0\.4\.5: wasm module running \(exceptions on\)$'
wait_for_window "Ironclash 3870 Divedodedo" 10
windows=$(visible_windows)
row=$(awk -F'\t' '$2 == "Ironclash 3870 Divedodedo"' <<<"$windows")
[[ $(wc -l <<<"$row") -eq 1 ]] || fail "expected one game window: $windows"
[[ $(cut -f3,4 <<<"$row") == $'1280\t800' ]] || fail "game window is not 1280 x 800: $row"
grep -q 'ICX Studio' <<<"$windows" && fail "a studio window opened too"

wait_for_line '^\[dev\] fetch /assets/main.wasm status=200 type=application/wasm bytes=[1-9]'
wait_for_line '^\[dev\] fetch /assets/main.js status=200 type=text/javascript'
wait_for_line '^\[dev\] fetch /no/such/file.js status=404 '
wait_for_line '^\[dev\] fetch /gamedata/NOTHERE.AF status=404 '
grep -q 'streaming compile failed' "$T/out" && fail "wasm was not served as application/wasm"
echo "ok"

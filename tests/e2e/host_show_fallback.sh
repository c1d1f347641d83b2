#!/usr/bin/env bash
# A page that never finishes loading still gets its window shown, 5 seconds after creation.
source "$(dirname "$0")/lib.sh"
start_display
start=$(date +%s.%N)
start_host --test-stall /assets/main.js
sleep 3
visible_windows | grep -q 'Ironclash 3870 Divedodedo' && fail "window shown before the page loaded or 5 s passed"
wait_for_window "Ironclash 3870 Divedodedo" 10
elapsed=$(echo "$(date +%s.%N) - $start" | bc)
grep -q 'wasm module running' "$T/out" && fail "the stalled script ran"
echo "ok (shown after ${elapsed}s)"

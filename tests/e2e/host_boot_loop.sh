#!/usr/bin/env bash
# The boot runs to a running loop: probe lines once a second with advancing tick counters (10 ms
# ticks outside fights: about 100 a second); a stored record whose speed is text keeps its other
# values and gets the default speed.
source "$(dirname "$0")/lib.sh"
start_display
test_gamedata
start_host "${GAMEDATA[@]}" --query 'probe&lskey=icx3870r.settings&lsset=%7B%22gameplay%22%3A%7B%22speed%22%3A%22fast%22%7D%2C%22video%22%3A%7B%22graphics%22%3A%22classic%22%7D%7D'
wait_for_line '^\[dev\] localStorage set "\{'
for ((i = 0; i < 200; i++)); do
  (($(grep -c '^\[probe\] ' "$T/out" || true) >= 4)) && break
  sleep 0.1
done
mapfile -t probes < <(grep '^\[probe\] ' "$T/out" | sed 's/^\[probe\] //')
((${#probes[@]} >= 4)) || fail "fewer than 4 probe lines"
last=${probes[-1]} prev=${probes[-2]}
[[ $(field "$last" boot) == '"RUNNING"' ]] || fail "boot did not reach RUNNING: $last"
[[ $(field "$last" look) == '"classic"' ]] || fail "the stored record was not read: $last"
[[ $(field "$last" speed) == 5 ]] || fail "corrupt speed not replaced by the default: $last"
[[ $(field "$last" errors) == 0 ]] || fail "frames failed: $last"
# A host without the pad service: the page falls back to the web view's own pads, quietly.
[[ $(field "$last" pads) == '"window"' ]] || fail "the pads did not fall back to the web view's: $last"
! grep -q '\[pads\]' "$T/out" || fail "pad errors: $(grep '\[pads\]' "$T/out")"
ds=$(($(field "$last" staticTicks) - $(field "$prev" staticTicks)))
dd=$(($(field "$last" dynamicTicks) - $(field "$prev" dynamicTicks)))
df=$(($(field "$last" frames) - $(field "$prev" frames)))
dt=$(echo "$(field "$last" t) - $(field "$prev" t)" | bc)
echo "in ${dt} ms: static +$ds, dynamic +$dd, frames +$df"
# Loose bounds: a loaded machine drops frames, but the loop catches ticks up.
((ds >= 60 && ds <= 130)) || fail "static ticks advanced by $ds in ${dt} ms"
((dd >= 60 && dd <= 130)) || fail "dynamic ticks advanced by $dd in ${dt} ms"
((df > 0)) || fail "no frames drawn"
echo "ok"

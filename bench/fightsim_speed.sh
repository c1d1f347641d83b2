#!/bin/bash
# fightsim's speed natively and under node: ticks per second of two robots moving in an arena
# (scripts/bench_movement.txt), and whole matches per second (a best of 3 decided by knock-outs,
# scripts/hits.txt). Each figure comes from the median of five runs minus that of a run that only
# starts up. Prints the figures and node's ratio to native.
# bench/fightsim_speed.sh [BUILD_DIR] [TICKS] [MATCHES]
set -euo pipefail
build=${1:-build}
ticks=${2:-200000}
matches=${3:-200}
here=$(cd "$(dirname "$0")/.." && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$build/bin/datagen" "$data" >/dev/null
scripts="$here/tools/fightsim/scripts"
# 200,000 ticks of movement: long enough for node's optimising compiler to have taken over. The
# script presses buttons too, so a match could end early: ten times the health, no hazards, best of 7,
# and the rate counts the ticks the summary says were run.
movement=(--script "$scripts/bench_movement.txt" --arena 1 --h1 3 --h2 7 --vitality 1000 --hazards off --rounds 7)
# Player 1 knocks player 2 out twice; the match ends about 1,500 ticks in.
match=(--script "$scripts/hits.txt" --arena 0 --h1 0 --h2 1 --rounds 3 --cpu 2 --seed 7 --ticks 20000)

median_seconds() {  # command...: the median wall time of five runs
  local times=()
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | sed -n 3p
}

ticks_run() {  # command...: the ticks its summary says were run
  "$@" | tail -n 1 | sed 's/^{"ticks":\([0-9]*\),.*/\1/'
}

measure() {  # program: prints "ticks/s matches/s ticks-per-match"
  local base full ran mfull per
  base=$(median_seconds "$1" --data "$data" "${movement[@]}" --ticks 0)
  full=$(median_seconds "$1" --data "$data" "${movement[@]}" --ticks "$ticks")
  ran=$(ticks_run "$1" --data "$data" "${movement[@]}" --ticks "$ticks")
  mfull=$(median_seconds "$1" --data "$data" "${match[@]}" --matches "$matches")
  per=$(ticks_run "$1" --data "$data" "${match[@]}")
  awk -v n="$ran" -v f="$full" -v b="$base" -v m="$matches" -v mf="$mfull" -v p="$per" \
    'BEGIN { printf "%.1f %.2f %d", n / (f - b), m / (mf - b), p }'
}

report() {  # label ticks/s matches/s ticks-per-match
  printf 'fightsim %s: %.0f ticks/s (movement, up to %d ticks); %.1f matches/s (best of 3, %d ticks each: %.0f ticks/s)\n' \
    "$1" "$2" "$ticks" "$3" "$4" "$(awk -v a="$3" -v b="$4" 'BEGIN { print a * b }')"
}

native=($(measure "$build/bin/fightsim"))
report native "${native[@]}"
if [ -x "$build/bin/fightsim-node" ] && [ -f "$build/web/bin/fightsim.js" ]; then
  node=($(measure "$build/bin/fightsim-node"))
  report node "${node[@]}"
  awk -v a="${native[0]}" -v b="${node[0]}" -v c="${native[1]}" -v d="${node[1]}" \
    'BEGIN { printf "node takes %.2f times as long as native (movement), %.2f times (matches)\n", a / b, c / d }'
else
  echo "fightsim node: skipped (no web build)"
fi

#!/bin/bash
# Ticks per second of two robots moving in an arena (scripts/bench_movement.txt),
# natively and under node: each build runs 0 ticks and N ticks from the same files; the difference of
# the medians of five runs is the time of N ticks. Prints both figures and their ratio.
# bench/fightsim_speed.sh [BUILD_DIR] [TICKS]
set -euo pipefail
build=${1:-build}
ticks=${2:-200000}
here=$(cd "$(dirname "$0")/.." && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$build/bin/datagen" "$data" >/dev/null
# 200,000 ticks of movement: long enough for node's optimising compiler to have taken over. The
# script presses buttons too, so a match could end early: ten times the health, no hazards, best of 7,
# and the rate counts the ticks the summary says were run.
script="$here/tools/fightsim/scripts/bench_movement.txt"
rules=(--vitality 1000 --hazards off --rounds 7)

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

rate() {  # program: ticks per second
  local base full ran
  local args=(--data "$data" --script "$script" --arena 1 --h1 3 --h2 7 "${rules[@]}")
  base=$(median_seconds "$1" "${args[@]}" --ticks 0)
  full=$(median_seconds "$1" "${args[@]}" --ticks "$ticks")
  ran=$("$1" "${args[@]}" --ticks "$ticks" | tail -n 1 | sed 's/^{"ticks":\([0-9]*\),.*/\1/')
  awk -v n="$ran" -v f="$full" -v b="$base" 'BEGIN { printf "%.1f", n / (f - b) }'
}

native=$(rate "$build/bin/fightsim")
printf 'fightsim native: %.0f ticks/s (up to %d ticks)\n' "$native" "$ticks"
if [ -x "$build/bin/fightsim-node" ] && [ -f "$build/web/bin/fightsim.js" ]; then
  node=$(rate "$build/bin/fightsim-node")
  printf 'fightsim node:   %.0f ticks/s\n' "$node"
  awk -v a="$native" -v b="$node" 'BEGIN { printf "node takes %.2f times as long as native\n", a / b }'
else
  echo "fightsim node: skipped (no web build)"
fi

#!/usr/bin/env bash
# Time from starting the host to the page's first console line, over several runs, and the size of
# the executable and its built-in file table.   bash bench/host_startup.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
ICX=${ICX:-build/bin/ironclash}
RUNS=${1:-7}
T=$(mktemp -d /tmp/icx-bench.XXXXXX)
trap 'kill $XVFB 2>/dev/null || true; rm -rf "$T"' EXIT
mkfifo "$T/fd"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$T/fd" 2>/dev/null &
XVFB=$!
read -r num <"$T/fd"
export DISPLAY=":$num" NO_AT_BRIDGE=1 XDG_DATA_HOME=$T/data XDG_CACHE_HOME=$T/cache

times=()
for ((r = 0; r < RUNS; r++)); do
  : >"$T/out"
  start=$(date +%s%N)
  "$ICX" >"$T/out" 2>/dev/null &
  pid=$!
  until [[ -s "$T/out" ]]; do sleep 0.005; done
  end=$(date +%s%N)
  kill $pid; wait $pid 2>/dev/null || true
  times+=($(((end - start) / 1000000)))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "first console line after start (ms), $RUNS runs: ${times[*]}"
echo "  min ${sorted[0]}  median ${sorted[$((RUNS / 2))]}  max ${sorted[$((RUNS - 1))]}"
blob=build/generated/builtin_files.bin
files=$(grep -c '^  {"/' build/generated/builtin_files.cpp || true)
echo "executable: $(stat -c %s "$ICX") bytes"
echo "built-in table: $files files, $(stat -c %s "$blob") bytes compressed"

#!/usr/bin/env bash
# localStorage is kept in the user's data folder and survives a restart.
source "$(dirname "$0")/lib.sh"
start_display
start_host --query 'lsset=kept%20across%20restarts'
wait_for_line '^\[dev\] localStorage set "kept across restarts"$'
wait_for_line 'wasm module running'
sleep 1  # let the storage write land before the process ends
stop_host
[[ -d "$XDG_DATA_HOME/ironclash3870" ]] || fail "no data folder under XDG_DATA_HOME"
start_host --query lsget
wait_for_line '^\[dev\] localStorage get "kept across restarts"$'
echo "ok"

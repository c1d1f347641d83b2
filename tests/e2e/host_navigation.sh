#!/usr/bin/env bash
# The page cannot leave the app's origin nor open windows of its own.
source "$(dirname "$0")/lib.sh"
start_display
start_host --query navprobe
wait_for_line '^\[dev\] window.open gave nothing$'
wait_for_line '^\[dev\] still at app://localhost/index.html\?navprobe$'
wait_for_line '^\[host\] refused navigation to https://example.invalid/$' 10 "$T/err"
[[ $(visible_windows | wc -l) -eq 1 ]] || fail "another window opened: $(visible_windows)"
echo "ok"

#!/usr/bin/env bash
# Without a display the host exits 1 with the start-up failure message.
source "$(dirname "$0")/lib.sh"
unset DISPLAY
set +e
"$ICX" >"$T/out" 2>"$T/err"
rc=$?
set -e
[[ $rc -eq 1 ]] || fail "exit status $rc, expected 1"
grep -q '^Ironclash 3870 Divedodedo could not start: ' "$T/err" || fail "message missing: $(cat "$T/err")"
echo "ok"

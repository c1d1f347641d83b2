#!/usr/bin/env bash
# Host commands through the page's injected object: the system languages, the layer's refusals, files
# saved from a raw body (one of 12 MiB) into ~/Downloads (no XDG folders set) under their sanitised
# names, and "open_studio" twice leaving one studio window beside the game's.
source "$(dirname "$0")/lib.sh"
export HOME=$T/home LANGUAGE=fr:de_AT LANG=de_DE.UTF-8
unset LC_ALL LC_MESSAGES
mkdir -p "$HOME"
start_display
start_host --query hostprobe
wait_for_line '^\[dev\] host open_studio again'
expect() { grep -qxF -- "$1" "$T/out" || fail "no line: $1"; }
expect '[dev] host os_languages -> ["fr","de-AT","de-DE"]'
expect '[dev] host unknown failed: unknown command: no_such_command'
expect '[dev] host bad argument failed: pads_rumble: argument number must be an unsigned 32-bit number'
expect "[dev] host save without bytes failed: expected the file's bytes"
expect '[dev] host save exe failed: not a kind of file the game saves: run.exe'
saved="$HOME/Downloads/Ironclash 3870 Divedodedo/notes.json"
expect "[dev] host save json -> \"$saved\""
[[ $(cat "$saved") == '{}' ]] || fail "saved bytes differ: $(od -c "$saved" | head -n 2)"
big="$HOME/Downloads/Ironclash 3870 Divedodedo/big.webm"
expect "[dev] host save big -> \"$big\""
python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); sys.exit(d != bytes(i % 251 for i in range(12 << 20)))' "$big" ||
  fail "the 12 MiB file differs: $(stat -c %s "$big") bytes"
expect '[dev] host open_studio -> null'
expect '[dev] host open_studio again -> null'
wait_for_window "ICX Studio" 10
windows=$(visible_windows)
[[ $(awk -F'\t' '$2 == "ICX Studio"' <<<"$windows" | wc -l) -eq 1 ]] || fail "expected one studio window: $windows"
grep -q $'\tIronclash 3870 Divedodedo\t' <<<"$windows" || fail "the game window went away: $windows"
echo "ok"

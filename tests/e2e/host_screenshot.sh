#!/usr/bin/env bash
# F12 in the game window saves a PNG of the frame into the download folder named by the user's XDG
# folders, in the game's own subfolder, and toasts where it went.
source "$(dirname "$0")/lib.sh"
export HOME=$T/home
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
echo 'XDG_DOWNLOAD_DIR="$HOME/Saved here"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
start_display
test_gamedata
start_host "${GAMEDATA[@]}" --query 'probe&nosetup'
wait_for_line '^\[probe\] .*"boot":"RUNNING"' 60
wait_for_window "Ironclash 3870 Divedodedo"
id=$(xdotool search --onlyvisible --name '^Ironclash 3870 Divedodedo$' | head -n 1)
xdotool windowfocus --sync "$id" 2>/dev/null || true
xdotool key --window "$id" F12
wait_for_line 'toast \(3500 ms\): Screenshot saved: ' 20
folder="$HOME/Saved here/Ironclash 3870 Divedodedo"
shopt -s nullglob
shots=("$folder"/ICX\ 3870\ [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\ [0-9][0-9]-[0-9][0-9]-[0-9][0-9].png)
((${#shots[@]} == 1)) || fail "expected one screenshot in $folder, found: $(ls -A "$folder" 2>&1)"
grep -qF "Screenshot saved: ${shots[0]}" "$T/out" || fail "the toast names another path"
[[ $(head -c 8 "${shots[0]}" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "not a PNG"
size=$(stat -c %s "${shots[0]}")
((size > 1000)) || fail "a PNG of $size bytes holds no frame"
echo "ok: ${shots[0]} ($size bytes)"

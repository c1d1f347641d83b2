#!/usr/bin/env bash
# "--studio" in any case, or a program file named with "studio", opens only the studio window.
source "$(dirname "$0")/lib.sh"
start_display
cp "$ICX" "$T/ICX-Studio"

check_studio() {
  wait_for_line '^\[studio\] not available in this version$'
  wait_for_window "ICX Studio" 10
  sleep 1  # a game window would have appeared by now
  local windows row
  windows=$(visible_windows)
  row=$(awk -F'\t' '$2 == "ICX Studio"' <<<"$windows")
  [[ $(wc -l <<<"$row") -eq 1 ]] || fail "expected one studio window: $windows"
  [[ $(cut -f3,4 <<<"$row") == $'1440\t900' ]] || fail "studio window is not 1440 x 900: $row"
  grep -q 'Ironclash 3870 Divedodedo' <<<"$windows" && fail "the game window opened too: $windows"
  stop_host
}

ICX_ORIG=$ICX
start_host --STUDIO
check_studio
ICX=$T/ICX-Studio
start_host
check_studio
ICX=$ICX_ORIG
echo "ok"

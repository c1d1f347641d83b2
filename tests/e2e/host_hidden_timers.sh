#!/usr/bin/env bash
# A hidden page's 15 ms timer keeps running (a network match must keep ticking when minimised).
source "$(dirname "$0")/lib.sh"
start_display
start_host --query timerprobe
wait_for_window "Ironclash 3870 Divedodedo" 15
wait_for_line '^\[timerprobe\] hidden=false'
id=$(visible_windows | awk -F'\t' '$2 == "Ironclash 3870 Divedodedo" {print $1}')
xdotool windowunmap "$id"
# A throttled timer fires about once a second; an unthrottled one about 66 times.
for ((i = 0; i < 100; i++)); do
  n=$(grep -c '^\[timerprobe\] hidden=true' "$T/out" || true)
  ((n >= 3)) && break
  sleep 0.1
done
((n >= 3)) || fail "the page never became hidden"
grep '^\[timerprobe\] hidden=true' "$T/out" | tail -n 2 | while read -r line; do
  fired=${line##*fired=}
  ((fired >= 30)) || fail "hidden page timer throttled: $line"
done
echo "ok"

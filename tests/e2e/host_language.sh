#!/usr/bin/env bash
# The language at boot: the launch parameter lang builds the game's texts in German from the built-in
# set's GERMAN.DAT and shows the interface in German (the boot screen's last status); without it the
# system's languages choose (French here), which has no translation files yet, so its texts fall
# back to English and the console says so.
source "$(dirname "$0")/lib.sh"
start_display
start_host --query 'lang=de&probe'
wait_for_line '^\[probe\] .*"boot":"RUNNING"' 60
wait_for_line '^\[engine\] language: de$' 10
wait_for_line '^\[probe\] .*"lang":"de"' 10
wait_for_line '^\[probe\] .*"bootText":"BEREIT"' 10
grep -q 'have no translation' "$T/out" && fail "German fell back to English: $(grep 'have no translation' "$T/out")"
stop_host
: >"$T/out"
export LANGUAGE=fr_CA LANG=fr_CA.UTF-8
unset LC_ALL LC_MESSAGES
start_host --query probe
wait_for_line '^\[probe\] .*"lang":"fr"' 60
wait_for_line "^\[engine\] the game's texts have no translation for fr yet: they are shown in English$" 10
echo "ok"

#!/usr/bin/env bash
# The plain web page in Debian's headless Chromium, served with the built-in set from a local server:
# the boot reaches the intro, which draws frames, and the console shows no error and no uncaught
# exception. A page on virtual time (a screenshot or DOM dump after a budget) gets past "LOADING GAME
# DATA" too. ICX_SCREENSHOTS=DIR keeps a screenshot taken that way.
source "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
command -v chromium >/dev/null && command -v chromedriver >/dev/null ||
  fail "Debian's chromium and chromium-driver are needed (make deps installs them)"
serve_page

# Headless with a profile of its own (PROFILE), WebGL 2 on the CPU, and no network: every name but
# the local server's address fails to resolve.
chromium_flags() {
  FLAGS=(--headless=new --no-sandbox "--user-data-dir=$T/$1" --window-size=1280,800
         --use-angle=swiftshader --enable-unsafe-swiftshader
         '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'
         --no-first-run --disable-background-networking --disable-component-update --disable-sync)
}

# The console through chromedriver, until a probe line of the intro with frames drawn.
chromium_flags profile
in_group driver python3 "$here/chromium_console.py" "${PAGE_URL}?probe" "$T/out" --seconds 60 \
  --until '^\[probe\] .*"frames":[1-9].*"scene":"INTRO"' -- "${FLAGS[@]}" 2>"$T/err"
rc=0
wait "$driver" || rc=$?
((rc == 0)) || fail "the page did not reach the intro (driver exit $rc)"
grep -q '^INFO \[gamedata\] game files: built-in, ' "$T/out" || fail "the page did not boot on the built-in set"
line=$(grep -m 1 '^INFO \[probe\] .*"scene":"INTRO"' "$T/out" | sed 's/^INFO //')
[[ $(field "$line" boot) == '"RUNNING"' ]] || fail "the boot did not finish: $line"
[[ $(field "$line" desktop) == false ]] || fail "the plain page took itself for the desktop: $line"
[[ $(field "$line" renderer) == '"classic"' ]] || fail "no WebGL 2 renderer: $line"
last=$(grep '^INFO \[probe\] ' "$T/out" | tail -n 1 | sed 's/^INFO //')
[[ $(field "$last" errors) == 0 ]] || fail "frames failed: $last"
if grep -q '^SEVERE ' "$T/out"; then fail "console errors: $(grep '^SEVERE ' "$T/out" | head -n 5)"; fi

# Virtual time: page timers run ahead of the real time the page's storage answers in.
chromium_flags profile-virtual
in_group browser timeout 45 chromium "${FLAGS[@]}" --virtual-time-budget=10000 --dump-dom "${PAGE_URL}?probe" \
  >"$T/dom.html" 2>"$T/err"
wait "$browser" || fail "Chromium could not dump the page"
grep -q 'id="canvas"' "$T/dom.html" || fail "no page in the DOM dump"
if grep -q 'LOADING GAME DATA' "$T/dom.html"; then fail "on virtual time the page stayed at LOADING GAME DATA"; fi
if grep -q 'id="boot"' "$T/dom.html"; then
  fail "on virtual time the boot screen stayed: $(grep -o '<div id="boot-status">[^<]*' "$T/dom.html")"
fi
if [[ -n "${ICX_SCREENSHOTS:-}" ]]; then
  timeout 45 chromium "${FLAGS[@]}" --virtual-time-budget=10000 "--screenshot=$T/page.png" "${PAGE_URL}?probe" \
    >/dev/null 2>&1 || fail "no screenshot"
  mkdir -p "$ICX_SCREENSHOTS" && cp "$T/page.png" "$ICX_SCREENSHOTS/web_chromium.png"
fi
echo "ok"

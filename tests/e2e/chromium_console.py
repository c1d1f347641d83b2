#!/usr/bin/env python3
"""Opens a page in Chromium through chromedriver and writes its console, one line per message.

    chromium_console.py URL OUT [--until REGEX] [--seconds N] -- CHROMIUM_ARGUMENTS...

Each line of OUT is "LEVEL text" (LEVEL as WebDriver names it: SEVERE for console errors, uncaught
exceptions and failed loads; WARNING; INFO; DEBUG). Stops once a message matches REGEX (after one
more second of messages, so errors that follow it are caught too) or after N seconds; exit code 0
when REGEX was seen, 1 when not, 2 when the browser could not be driven. Chromedriver and every
browser process it started end on every path, SIGTERM included.
"""
import json
import os
import re
import signal
import socket
import subprocess
import sys
import time
import urllib.error
import urllib.request

# Debian's launcher, as a player starts it.
CHROMIUM = os.environ.get("ICX_CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("ICX_CHROMEDRIVER", "/usr/bin/chromedriver")


class Driver:
    def __init__(self, log_path):
        with socket.socket() as s:  # a free port; chromedriver takes it a moment later
            s.bind(("127.0.0.1", 0))
            self.port = s.getsockname()[1]
        self.log = open(log_path, "w")
        # Its own process group, so that the browser it starts ends with it.
        self.proc = subprocess.Popen([CHROMEDRIVER, f"--port={self.port}"], stdout=self.log,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        self.session = None

    def call(self, method, path, body=None, timeout=30):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.loads(r.read() or b"{}").get("value")
        except urllib.error.HTTPError as e:
            value = json.loads(e.read() or b"{}").get("value") or {}
            raise RuntimeError(f"{method} {path}: {value.get('error')}: {value.get('message')}") from None

    def wait_ready(self, seconds=15):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.proc.poll() is not None:
                raise RuntimeError("chromedriver ended at start")
            try:
                if (self.call("GET", "/status", timeout=2) or {}).get("ready"):
                    return
            except (OSError, RuntimeError):
                pass
            time.sleep(0.1)
        raise RuntimeError("chromedriver did not become ready")

    def start(self, args):
        caps = {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:chromeOptions": {"binary": CHROMIUM, "args": args},
            "goog:loggingPrefs": {"browser": "ALL"},
        }}}
        self.session = self.call("POST", "/session", caps, timeout=60)["sessionId"]

    def open(self, url):
        self.call("POST", f"/session/{self.session}/url", {"url": url}, timeout=60)

    def console(self):
        """The messages since the last call (the browser's log is emptied by reading it)."""
        return self.call("POST", f"/session/{self.session}/se/log", {"type": "browser"}) or []

    def close(self):
        if self.session:
            try:
                self.call("DELETE", f"/session/{self.session}", timeout=10)
            except (OSError, RuntimeError):
                pass
            self.session = None
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGTERM)
                self.proc.wait(timeout=5)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                pass
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)  # a browser process left behind
        except ProcessLookupError:
            pass
        self.log.close()


# A console API message arrives as "URL LINE:COLUMN \"text\"" with the text JSON-quoted; other
# messages (exceptions, failed loads) as they are.
CONSOLE_TEXT = re.compile(r'^\S+ \d+:\d+ ("(?:[^"\\]|\\.)*")$', re.S)


def message_text(message):
    m = CONSOLE_TEXT.match(message)
    if m:
        try:
            return json.loads(m.group(1))
        except ValueError:
            pass
    return message


def main():
    args = sys.argv[1:]
    if len(args) < 3 or "--" not in args:
        print(__doc__, file=sys.stderr)
        return 2
    split = args.index("--")
    url, out_path, options, chromium_args = args[0], args[1], args[2:split], args[split + 1:]
    until, seconds = None, 30.0
    while len(options) >= 2:
        opt, value, options = options[0], options[1], options[2:]
        if opt == "--until":
            until = re.compile(value)
        elif opt == "--seconds":
            seconds = float(value)
        else:
            print(f"unknown option {opt}", file=sys.stderr)
            return 2
    # SIGTERM (ctest's timeout, the test's clean-up) ends through the finally below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

    driver = Driver(out_path + ".driver")
    seen = None
    with open(out_path, "w") as out:
        try:
            driver.wait_ready()
            driver.start(chromium_args)
            driver.open(url)
            end = time.monotonic() + seconds
            while time.monotonic() < end:
                for entry in driver.console():
                    text = message_text(entry.get("message", ""))
                    out.write(f"{entry.get('level')} {text}\n")
                    if seen is None and until and until.search(text):
                        seen = time.monotonic()
                        end = min(end, seen + 1.0)
                out.flush()
                time.sleep(0.2)
        except (OSError, RuntimeError) as e:
            out.write(f"DRIVER {e}\n")
            return 2
        finally:
            driver.close()
    return 0 if seen is not None or until is None else 1


if __name__ == "__main__":
    sys.exit(main())

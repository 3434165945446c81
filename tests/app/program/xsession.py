"""A private X session for driving the real program as a person would.

`XSession` starts a private Xvfb on a free display with a window manager, makes fresh data,
settings and runtime folders under one scratch folder, starts the program there and drives it
through xdotool: windows are found by their title (polled, never waited for by a fixed sleep
alone), keys typed into the active window, the screen dumped with xwd into PNG captures.
Every process it starts runs in its own process group and is stopped by its id when the
session closes, on every path.

Exit 77 (skipped) is the tests' answer when a tool is missing on a developer's machine; in CI
($CI set) a missing tool is a failure.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import xwd_png

TOOLS = ["Xvfb", "openbox", "xdotool", "xwd"]
SKIP = 77
POLL = 0.2
# The window manager comes up in a second or two; on a machine busy with a parallel test run
# it has been seen to take over half a minute.
WM_START_SECONDS = 90


class StepFailed(RuntimeError):
    pass


def missing_tools(extra=()):
    return [t for t in [*TOOLS, *extra] if shutil.which(t) is None]


def skip_or_fail(missing):
    print("missing tools: " + ", ".join(missing) + " (packages in scripts/packages/app.list)")
    return 1 if os.environ.get("CI") else SKIP


def run_main(main):
    """Runs a test's main: its exit code, or 1 with the failed step said."""
    try:
        sys.exit(main())
    except StepFailed as e:
        print("FAILED: " + str(e))
        sys.exit(1)


def wait_for(predicate, timeout, what):
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= end:
            raise StepFailed(f"timed out waiting for {what}")
        time.sleep(POLL)


class XSession:
    """The X server, window manager, folders and the program started in them."""

    def __init__(self, captures=None, screen="1024x768x24"):
        self.processes = []
        self.captures = captures
        self.work = tempfile.mkdtemp(prefix="brimvale-xvfb-")
        self.home, self.config, self.runtime = (os.path.join(self.work, n) for n in ("data", "config", "runtime"))
        for folder in (self.home, self.config, self.runtime):
            os.makedirs(folder, mode=0o700)
        self.env = dict(os.environ)
        for name in ("BRIMVALE_RESOURCES", "QT_QPA_PLATFORM"):
            self.env.pop(name, None)
        self.env.update(BRIMVALE_HOME=self.home, BRIMVALE_CONFIG=self.config, XDG_RUNTIME_DIR=self.runtime)
        self.screen = screen
        self.logs = []

    # ---- processes

    def start(self, args, **kwargs):
        proc = subprocess.Popen(args, start_new_session=True, **kwargs)
        self.processes.append(proc)
        return proc

    def close(self):
        for proc in reversed(self.processes):
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGTERM)
                    proc.wait(timeout=10)
                except (ProcessLookupError, subprocess.TimeoutExpired):
                    try:
                        os.killpg(proc.pid, signal.SIGKILL)
                        proc.wait(timeout=10)
                    except (ProcessLookupError, subprocess.TimeoutExpired):
                        pass
        shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        try:
            self.env["DISPLAY"] = self._start_xvfb()
            wm = self.start_program(["openbox"], name="openbox")
            wait_for(lambda: self._wm_running() or wm.poll() is not None, WM_START_SECONDS, "the window manager")
            if wm.poll() is not None:
                raise StepFailed(f"the window manager ended (code {wm.returncode}): " + self.log_tail(wm) +
                                 f"; Xvfb on {self.env['DISPLAY']} " + ("runs" if self.xvfb.poll() is None else
                                 f"ended ({self.xvfb.returncode})") + ": " + self.log_tail(self.xvfb))
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _start_xvfb(self):
        # Keys do not repeat (-r): xdotool held up between a key's press and its release on a
        # loaded machine would otherwise type the key again and again. The server does not
        # reset when its last client leaves (-noreset): a reset after one of the polls below
        # dropped the window manager's connection while it was being set up ("Failed to open
        # the display", now and then on a busy machine).
        read_end, write_end = os.pipe()
        log_path = os.path.join(self.work, "xvfb.log")
        with open(log_path, "w") as log:
            self.xvfb = self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen, "-nolisten", "tcp", "-r",
                                    "-noreset"],
                                   pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=log)
        self.xvfb.log_path = log_path
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise StepFailed("Xvfb did not start")
        return ":" + number

    def _wm_running(self):
        result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                capture_output=True, text=True) if shutil.which("xprop") else None
        return result is None or "window id" in result.stdout

    def start_program(self, args, name="program"):
        """Starts the program with the session's folders; its output goes to a log file."""
        log_path = os.path.join(self.work, f"{name}-{len(self.logs)}.log")
        log = open(log_path, "w")
        self.logs.append(log_path)
        proc = self.start(args, env=self.env, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        proc.log_path = log_path
        return proc

    @staticmethod
    def log_tail(proc, size=2000):
        try:
            with open(proc.log_path, errors="replace") as f:
                return f.read()[-size:]
        except OSError:
            return ""

    # ---- windows and input

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        return result.stdout.split() if result.returncode == 0 else []

    def windows(self, pattern):
        """Visible windows whose title matches the regular expression, oldest first."""
        return self.xdotool("search", "--onlyvisible", "--name", pattern)

    def title(self, window):
        out = subprocess.run(["xdotool", "getwindowname", window], env=self.env, capture_output=True, text=True)
        return out.stdout.strip()

    def active(self):
        found = self.xdotool("getactivewindow")
        return found[0] if found else None

    def wait_window(self, pattern, timeout=60, proc=None, gone=None):
        """The newest visible window titled `pattern` (not one of `gone`)."""
        def found():
            if proc is not None and proc.poll() is not None:
                raise StepFailed(f"the program ended (code {proc.returncode}) while waiting for "
                                 f"'{pattern}': " + self.log_tail(proc))
            ids = [w for w in self.windows(pattern) if not gone or w not in gone]
            return ids[-1] if ids else None
        return wait_for(found, timeout, f"the window '{pattern}'")

    def wait_gone(self, pattern, timeout=60, window=None):
        def gone():
            ids = self.windows(pattern)
            return window not in ids if window else not ids
        wait_for(gone, timeout, f"the window '{pattern}' to close")

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window)
        wait_for(lambda: self.active() == window or self._focus_taken(window), 10, "the window to take the focus")

    def _focus_taken(self, window):
        self.xdotool("windowactivate", window)
        time.sleep(POLL)
        return self.active() == window

    def key(self, window, *keys):
        """Keys pressed in `window` (made active first)."""
        self.activate(window)
        for k in keys:
            self.xdotool("key", "--clearmodifiers", "--delay", "40", k)

    def type(self, window, text):
        self.activate(window)
        self.xdotool("type", "--clearmodifiers", "--delay", "30", text)

    def click(self, window, x, y, button="1"):
        """A click at (x, y) inside `window`."""
        self.activate(window)
        self.xdotool("mousemove", "--window", window, "--sync", str(x), str(y))
        self.xdotool("click", button)

    def geometry(self, window):
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=self.env,
                             capture_output=True, text=True).stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return {k: int(v) for k, v in values.items() if v.lstrip("-").isdigit()}

    def answer_until(self, window, key, done, what, timeout=30):
        """Presses `key` in `window` until `done` holds (a box not yet ready drops a key)."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if window in self.windows("."):
                self.key(window, key)
            try:
                return wait_for(done, 2, what)
            except StepFailed:
                continue
        raise StepFailed(f"timed out waiting for {what}")

    # ---- captures

    def capture(self, name, window=None, timeout=10):
        """The screen (or one window) dumped into <captures>/<name>.png; a window still blank
        (not painted yet) is dumped again until `timeout`, then fails."""
        end = time.monotonic() + timeout
        while True:
            dump = self._dump(name, window)
            if xwd_png.distinct_colours(dump) >= 4 or time.monotonic() >= end:
                break
            time.sleep(POLL)
        os.makedirs(self.captures, exist_ok=True)
        shot = os.path.join(self.captures, name + ".png")
        with open(shot, "wb") as out:
            out.write(xwd_png.xwd_to_png(dump))
        if xwd_png.distinct_colours(dump) < 4:
            raise StepFailed(f"the capture {shot} is blank")
        return shot

    def _dump(self, name, window):
        dump = b""
        for attempt in range(10):  # a window being moved or repainted may refuse once
            args = ["xwd", "-silent"] + (["-id", window] + (["-frame"] if attempt < 5 else []) if window else ["-root"])
            result = subprocess.run(args, env=self.env, capture_output=True)
            if result.returncode == 0 and result.stdout:
                dump = result.stdout
                break
            time.sleep(POLL)
        if not dump:
            raise StepFailed(f"xwd could not dump the window for {name}: {result.stderr.decode(errors='replace')}")
        return dump

"""The real program, started as the README says, on a fresh data folder under Xvfb.

Starts a private X server (Xvfb on a free display) with a window manager, runs
`bash scripts/setup.sh run` with fresh data, settings and work folders, answers the
first-start question ("Create a new ... BOOK1.RWZ cookbook?") and the tip of the day
with the keyboard through xdotool, photographs the main window with xwd into
<captures>/program_xvfb_first_start.png, closes the window with Alt+F4 and checks that
the program ended cleanly and left its cookbook and tip counter behind. Every process
it starts is stopped by its id on every path.

Usage: first_start_screenshot.py --source <project folder> --captures <folder>
Exit 77 (skipped) when a tool is missing on a developer's machine; in CI ($CI set) a
missing tool is a failure.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xwd_png  # noqa: E402

TOOLS = ["Xvfb", "openbox", "xdotool", "xwd"]
SKIP = 77


def wait_for(predicate, timeout, what):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.2)
    raise RuntimeError(f"timed out waiting for {what}")


class Session:
    def __init__(self):
        self.processes = []

    def start(self, args, **kwargs):
        proc = subprocess.Popen(args, start_new_session=True, **kwargs)
        self.processes.append(proc)
        return proc

    def stop_all(self):
        for proc in reversed(self.processes):
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGTERM)
                    proc.wait(timeout=10)
                except (ProcessLookupError, subprocess.TimeoutExpired):
                    try:
                        os.killpg(proc.pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass


def start_xvfb(session):
    read_end, write_end = os.pipe()
    session.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                  pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        raise RuntimeError("Xvfb did not start")
    return ":" + number


def xdotool(env, *args):
    result = subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True)
    return result.stdout.split() if result.returncode == 0 else []


def windows_named(env, pattern):
    return xdotool(env, "search", "--onlyvisible", "--name", pattern)


def press(env, window, key):
    xdotool(env, "windowactivate", "--sync", window)
    xdotool(env, "key", "--clearmodifiers", key)


def answer_until(env, window, key, done, what, timeout=30):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        press(env, window, key)
        try:
            wait_for(done, 2, what)
            return
        except RuntimeError:
            continue
    raise RuntimeError(f"timed out waiting for {what}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--captures", required=True)
    options = parser.parse_args()

    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        print("missing tools: " + ", ".join(missing) + " (packages in scripts/packages/app.list)")
        return 1 if os.environ.get("CI") else SKIP

    session = Session()
    work = tempfile.mkdtemp(prefix="brimvale-xvfb-")
    try:
        home, config, runtime = (os.path.join(work, n) for n in ("data", "config", "runtime"))
        for folder in (home, config, runtime):
            os.makedirs(folder, mode=0o700)
        env = dict(os.environ)
        env.pop("BRIMVALE_RESOURCES", None)
        env.pop("QT_QPA_PLATFORM", None)
        env.update(DISPLAY=start_xvfb(session), BRIMVALE_HOME=home, BRIMVALE_CONFIG=config,
                   XDG_RUNTIME_DIR=runtime)
        session.start(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        log = open(os.path.join(work, "program.log"), "w")
        program = session.start(["bash", "scripts/setup.sh", "run"], cwd=options.source, env=env,
                                stdout=log, stderr=subprocess.STDOUT)

        # The main window and, over it, the first-start question.
        wait_for(lambda: len(windows_named(env, "^Brimvale$")) >= 2 or program.poll() is not None, 300,
                 "the first-start question")
        if program.poll() is not None:
            raise RuntimeError("the program ended before asking: " + open(log.name).read()[-2000:])
        question = windows_named(env, "^Brimvale$")[-1]
        # Yes: create the cookbook (pressed again while a box not yet ready drops it).
        answer_until(env, question, "Return", lambda: os.path.exists(os.path.join(home, "BOOK1.RWZ")),
                     "BOOK1.RWZ")
        tip = wait_for(lambda: windows_named(env, "Tip of the Day"), 30, "the tip of the day")
        answer_until(env, tip[0], "Return", lambda: not windows_named(env, "Tip of the Day"), "the tip to close")
        main_window = wait_for(lambda: windows_named(env, "^Brimvale$"), 30, "the main window")[0]
        time.sleep(1.0)

        dump = subprocess.run(["xwd", "-id", main_window, "-frame", "-silent"], env=env,
                              capture_output=True, check=True).stdout
        os.makedirs(options.captures, exist_ok=True)
        shot = os.path.join(options.captures, "program_xvfb_first_start.png")
        with open(shot, "wb") as out:
            out.write(xwd_png.xwd_to_png(dump))
        print("screenshot: " + shot)
        if xwd_png.distinct_colours(dump) < 4:
            raise RuntimeError("the screenshot is blank")

        press(env, main_window, "alt+F4")
        code = program.wait(timeout=60)
        if code != 0:
            raise RuntimeError(f"the program ended with {code}: " + open(log.name).read()[-2000:])
        for name in ("BOOK1.RWZ", "BOOK1.IX", "TIPNUM.TXT"):
            if not os.path.exists(os.path.join(home, name)):
                raise RuntimeError(name + " is missing after the run")
        print("first start, screenshot and clean exit: OK")
        return 0
    finally:
        session.stop_all()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    try:
        sys.exit(main())
    except RuntimeError as e:
        print("FAILED: " + str(e))
        sys.exit(1)

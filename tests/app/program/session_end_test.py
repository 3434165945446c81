"""The real program ended from outside, as a logout or a shut-down ends it, closes as File >
Exit does and asks nothing.

For each way the session ends - SIGTERM (sent twice, the second while the program closes),
SIGHUP, and the X server killed under the program - a program under Xvfb and openbox is
given a change first: a recipe added through the editor, its main window resized (the
settings say "AutoSave on Exit" and "Save window positions"), and then either a second
recipe typed into the editor but not saved or, for SIGHUP, File > Exit's question left
unanswered. Then the session ends, and from outside:
- the program ends by itself;
- the cookbook's data file is marked closed (its header's state byte 0), its index lists the
  saved recipe, and the unsaved one was not stored (nobody confirmed it);
- the settings file holds the window's new size;
- a new start (on a new X server) asks nothing: no "Index file is defective. Rebuild?", no
  box at all beside the main window.

Usage: session_end_test.py --program <brimvale binary> [--captures <folder>]
Exit 77 (skipped) when a tool is missing on a developer's machine; in CI a missing tool fails.
"""
import argparse
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_run import index_entries  # noqa: E402
from xsession import StepFailed, XSession, missing_tools, skip_or_fail, wait_for, run_main  # noqa: E402

MAIN = "^Brimvale$"
EDITOR_ADD = "^Add Record$"
BOOK = "BOOK1"
SAVED, UNSAVED = "Saved Barley Soup", "Unsaved Lentil Stew"
# The main window's size after the change (the default is 632 x 448).
WIDTH, HEIGHT = 720, 520
SETTINGS = ("[Configuration]\r\nTipsOn=0\r\nAutoSave=1\r\nSaveWindow=1\r\n")
# Header state byte of a data file: 0 after a clean close, 1 while changes may be unwritten.
STATE_OFFSET = 20
START_SECONDS = 180
END_SECONDS = 60
# How long the program must use no processor time before a start counts as settled.
IDLE_SECONDS = 3


def data_state(path):
    with open(path, "rb") as f:
        f.seek(STATE_OFFSET)
        return f.read(1)[0]


def cpu_time(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except OSError:
        return None


class Case:
    def __init__(self, session, program, way):
        self.s = session
        self.program = program
        self.way = way
        self.proc = None

    def data(self, name):
        return os.path.join(self.s.home, name)

    def start(self, session):
        self.proc = session.start_program([self.program], name=f"brimvale-{self.way}")
        return session.wait_window(MAIN, START_SECONDS, proc=self.proc)

    def settled(self, session):
        """Waits until the program has used no processor time for a while."""
        state = {"cpu": None, "since": time.monotonic()}

        def idle():
            if self.proc.poll() is not None:
                raise StepFailed("the program ended while starting: " + session.log_tail(self.proc))
            cpu = cpu_time(self.proc.pid)
            if cpu != state["cpu"]:
                state["cpu"], state["since"] = cpu, time.monotonic()
            return time.monotonic() - state["since"] >= IDLE_SECONDS
        wait_for(idle, START_SECONDS, "the program to settle")

    def first_start(self):
        with open(os.path.join(self.s.config, "BRIMVALE.INI"), "w", newline="") as f:
            f.write(SETTINGS)
        self.start(self.s)
        # The first start offers to make the default cookbook: Yes.
        wait_for(lambda: len(self.s.windows(MAIN)) >= 2 or self.proc.poll() is not None, START_SECONDS,
                 "the first-start question")
        question = self.s.windows(MAIN)[-1]
        self.s.answer_until(question, "Return", lambda: os.path.exists(self.data(BOOK + ".RWZ")), BOOK + ".RWZ")
        wait_for(lambda: len(self.s.windows(MAIN)) == 1, 60, "the question to close")
        self.main = self.s.windows(MAIN)[0]

    def open_editor(self, name):
        for _ in range(5):
            self.s.key(self.main, "Insert")
            try:
                editor = self.s.wait_window(EDITOR_ADD, 20, proc=self.proc)
                break
            except StepFailed:
                continue
        else:
            raise StepFailed("the recipe editor did not open")
        self.s.type(editor, name)
        for text in ("\tSoups", "\tBarley", "\t4"):
            self.s.xdotool("type", "--delay", "30", text)
        return editor

    def make_changes(self):
        editor = self.open_editor(SAVED)
        self.s.key(editor, "alt+o")
        self.s.wait_gone(EDITOR_ADD, window=editor)
        self.s.xdotool("windowsize", "--sync", self.main, str(WIDTH), str(HEIGHT))
        wait_for(lambda: (self.s.geometry(self.main).get("WIDTH"), self.s.geometry(self.main).get("HEIGHT"))
                 == (WIDTH, HEIGHT), 30, "the main window's new size")
        if self.way == "SIGHUP":
            # File > Exit, its question "Exit Brimvale?" left open when the session ends.
            for _ in range(5):
                self.s.key(self.main, "alt+f")
                time.sleep(0.5)
                self.s.xdotool("key", "Up")
                self.s.xdotool("key", "Return")
                try:
                    wait_for(lambda: len(self.s.windows(MAIN)) >= 2, 10, "the exit question")
                    return
                except StepFailed:
                    self.s.xdotool("key", "Escape")
            raise StepFailed("File > Exit did not ask")
        # Typed, not saved: the editor is still open when the session ends.
        self.open_editor(UNSAVED)

    def end_session(self):
        if self.way == "SIGTERM":
            os.kill(self.proc.pid, signal.SIGTERM)
            os.kill(self.proc.pid, signal.SIGTERM)  # again, while the first is being handled
        elif self.way == "SIGHUP":
            os.kill(self.proc.pid, signal.SIGHUP)
        else:
            xvfb = self.s.processes[0]
            os.killpg(xvfb.pid, signal.SIGKILL)
            xvfb.wait(timeout=30)
        try:
            code = self.proc.wait(timeout=END_SECONDS)
        except subprocess.TimeoutExpired:
            raise StepFailed(f"the program did not end on {self.way}: " + self.s.log_tail(self.proc))
        print(f"  ended with {code}")

    def check_files(self):
        state = data_state(self.data(BOOK + ".RWZ"))
        if state != 0:
            raise StepFailed(f"{BOOK}.RWZ is left marked in use (state {state}) after {self.way}: "
                             + self.s.log_tail(self.proc))
        count = index_entries(self.data(BOOK + ".IX"))
        with open(self.data(BOOK + ".RWZ"), "rb") as f:
            records = f.read()
        if count != 1 or SAVED.encode() not in records:
            raise StepFailed(f"the index lists {count} recipes after {self.way}, not the saved one alone")
        if UNSAVED.encode() in records:
            raise StepFailed(f"the recipe left unsaved in the editor was stored on {self.way}")
        with open(os.path.join(self.s.config, "BRIMVALE.INI"), newline="") as f:
            settings = f.read()
        width = re.search(r"^BrowseWidth=(\d+)", settings, re.M)
        if width is None or int(width.group(1)) != WIDTH:
            raise StepFailed(f"the settings did not keep the main window's width {WIDTH} on {self.way}: "
                             + (width.group(0) if width else "no BrowseWidth"))

    def start_again(self):
        """A new start on a new X server with the same folders asks nothing."""
        with XSession(self.s.captures) as again:
            again.env.update(BRIMVALE_HOME=self.s.home, BRIMVALE_CONFIG=self.s.config)
            self.start(again)
            self.settled(again)
            shown = again.windows(MAIN)
            if len(shown) != 1:
                if self.s.captures:
                    again.capture(f"session_end_{self.way}_restart")
                raise StepFailed(f"the start after {self.way} asked a question ({len(shown)} windows)")
            os.kill(self.proc.pid, signal.SIGTERM)
            self.proc.wait(timeout=END_SECONDS)
        if data_state(self.data(BOOK + ".RWZ")) != 0 or index_entries(self.data(BOOK + ".IX")) != 1:
            raise StepFailed(f"the start after {self.way} changed the cookbook")


def run(program, captures, way):
    print(f"the session ends by {way}")
    with XSession(captures) as session:
        case = Case(session, program, way)
        case.first_start()
        case.make_changes()
        case.end_session()
        case.check_files()
        case.start_again()
    print(f"  {way}: closed as File > Exit closes, nothing asked at the next start")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--captures")
    parser.add_argument("--way", action="append", choices=["SIGTERM", "SIGHUP", "X"])
    options = parser.parse_args()
    missing = missing_tools(["xprop"])
    if missing:
        return skip_or_fail(missing)
    for way in options.way or ["SIGTERM", "SIGHUP", "X"]:
        run(options.program, options.captures, way)
    return 0


if __name__ == "__main__":
    run_main(main)

"""The real program, started as the README says, on a fresh data folder under Xvfb.

Starts a private X session (xsession.py), runs `bash scripts/setup.sh run` with fresh data,
settings and work folders, answers the first-start question ("Create a new ... BOOK1.RWZ
cookbook?") and the tip of the day with the keyboard through xdotool, photographs the main
window with xwd into <captures>/program_xvfb_first_start.png, closes the window with Alt+F4
and checks that the program ended cleanly and left its cookbook and tip counter behind.

Usage: first_start_screenshot.py --source <project folder> --captures <folder>
Exit 77 (skipped) when a tool is missing on a developer's machine; in CI ($CI set) a
missing tool is a failure.
"""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import StepFailed, XSession, missing_tools, skip_or_fail, wait_for, run_main  # noqa: E402

MAIN = "^Brimvale$"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--captures", required=True)
    options = parser.parse_args()

    missing = missing_tools()
    if missing:
        return skip_or_fail(missing)

    with XSession(options.captures) as s:
        program = s.start_program(["bash", os.path.join(options.source, "scripts/setup.sh"), "run"])
        # The main window and, over it, the first-start question.
        wait_for(lambda: len(s.windows(MAIN)) >= 2 or program.poll() is not None, 300, "the first-start question")
        if program.poll() is not None:
            raise StepFailed("the program ended before asking: " + s.log_tail(program))
        question = s.windows(MAIN)[-1]
        # Yes: create the cookbook (pressed again while a box not yet ready drops it).
        s.answer_until(question, "Return", lambda: os.path.exists(os.path.join(s.home, "BOOK1.RWZ")), "BOOK1.RWZ")
        tip = s.wait_window("Tip of the Day", 30, proc=program)
        s.answer_until(tip, "Return", lambda: not s.windows("Tip of the Day"), "the tip to close")
        main_window = s.wait_window(MAIN, 30, proc=program)
        time.sleep(1.0)
        print("screenshot: " + s.capture("program_xvfb_first_start", main_window))

        s.key(main_window, "alt+F4")
        code = program.wait(timeout=60)
        if code != 0:
            raise StepFailed(f"the program ended with {code}: " + s.log_tail(program))
        for name in ("BOOK1.RWZ", "BOOK1.IX", "TIPNUM.TXT"):
            if not os.path.exists(os.path.join(s.home, name)):
                raise StepFailed(name + " is missing after the run")
    print("first start, screenshot and clean exit: OK")
    return 0


if __name__ == "__main__":
    run_main(main)

"""The import collections imported from outside by the real program under Xvfb.

The 16 collection files (family and card recipes in Meal-Master one and two columns,
MasterCook and the own file, UTF-8 and 1252) are written by the import tests' own writers
(recipe_import_tests, OutsideWalk.WriteFiles). For each, the program makes a new cookbook
W<nn>.RWZ (File: New Cookbook, Ctrl+W, its import offer declined) and imports the file into it
(File: Import, Ctrl+I), every question answered No, the column layout "2"; the REJECTED.TXT it
leaves is kept as W<nn>.REJ. After the program ends, OutsideWalk.CheckWindowImports reads each
cookbook: every word of each recipe in its field or told, nothing phantom, and the records the
same bytes as a headless import of the file.

Usage: import_walk.py --program <brimvale> --tests <recipe_import_tests> --captures <folder>
Exit 77 (skipped) when a tool is missing on a developer's machine; in CI ($CI set) a failure.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import StepFailed, XSession, missing_tools, skip_or_fail, run_main  # noqa: E402
from e2e_run import IMPORT_FILE, MAIN, NEW_BOOK, Run  # noqa: E402

FILES = 16


def gtest(tests, folder, name):
    env = dict(os.environ, BRIMVALE_OUTSIDE_WALK=folder)
    done = subprocess.run([tests, f"--gtest_filter=OutsideWalk.{name}"], env=env, capture_output=True, text=True,
                          timeout=300)
    print(done.stdout[-6000:])
    if done.returncode != 0 or "[  PASSED  ] 1 test" not in done.stdout:
        raise StepFailed(f"OutsideWalk.{name} failed: {done.stderr[-2000:]}")


class Walk(Run):
    def shot(self, name, window):
        print(f"  capture: {self.s.capture(f'walk_{self.step:02d}_{name}', window)}")

    def new_cookbook(self, name):
        dialog = self.menu(self.main, "ctrl+w", [], NEW_BOOK)
        self.s.type(dialog, self.data(name))
        self.s.xdotool("key", "Return")
        self.s.wait_gone(".", window=dialog)
        question = self.window(MAIN, gone=[self.main])  # "Do you want to import recipes ...?"
        self.s.key(question, "alt+n")
        self.s.wait_gone(".", window=question)
        if not os.path.exists(self.data(name)):
            raise StepFailed(name + " was not made by New Cookbook")

    def import_file(self, path, shot):
        dialog = self.menu(self.main, "ctrl+i", [], IMPORT_FILE)
        self.s.type(dialog, path)
        self.s.xdotool("key", "Return")
        self.s.wait_gone(".", window=dialog)
        self.answer_no_until_idle(shot)

    def walk(self, folder):
        with open(os.path.join(folder, "FILES.TXT"), encoding="utf-8") as f:
            files = [line.rstrip("\n").split("\t") for line in f if line.strip()]
        if len(files) != FILES:
            raise StepFailed(f"FILES.TXT lists {len(files)} files, not {FILES}")
        for n, (name, what) in enumerate(files, 1):
            self.begin(f"import {name} ({what})")
            book = f"W{n:02d}"
            self.new_cookbook(book + ".RWZ")
            rejects = self.data("REJECTED.TXT")
            if os.path.exists(rejects):
                os.remove(rejects)
            self.import_file(os.path.join(folder, name), f"import_{book}")
            if not os.path.exists(rejects):
                raise StepFailed("the import left no REJECTED.TXT")
            shutil.copyfile(rejects, os.path.join(folder, book + ".REJ"))
        self.shot("imported", self.main)
        self.exit_program()
        for n in range(1, FILES + 1):
            for ext in ("RWZ", "IX"):
                shutil.copyfile(self.data(f"W{n:02d}.{ext}"), os.path.join(folder, f"W{n:02d}.{ext}"))
        # The preparation words the program's import split off names (none without the file).
        prep = os.path.join(folder, "prep.lst")
        if os.path.exists(self.data("prep.lst")):
            shutil.copyfile(self.data("prep.lst"), prep)
        else:
            open(prep, "wb").close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--tests", required=True)
    parser.add_argument("--captures", required=True)
    options = parser.parse_args()

    missing = missing_tools()
    if missing:
        return skip_or_fail(missing)
    started = time.monotonic()
    with XSession(options.captures) as session:
        folder = os.path.join(session.work, "walk")
        os.makedirs(folder)
        gtest(options.tests, folder, "WriteFiles")
        run = Walk(session, options.program, options.captures)
        try:
            run.first_start()
            run.walk(folder)
        except StepFailed:
            run.capture_failed("walk")
            raise
        gtest(options.tests, folder, "CheckWindowImports")
    print(f"import walk: OK in {time.monotonic() - started:.0f} s")
    return 0


if __name__ == "__main__":
    run_main(main)

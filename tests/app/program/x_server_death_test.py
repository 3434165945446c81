"""The real program's X server killed while a modal window of the main window is open.

A logout or a lost display ends the X server under whatever the person has open: a question
("Delete this recipe?", "Exit Brimvale?" ...), a file dialog, the editor, one of the main
window's forms. For each case of the table below, a program under Xvfb and openbox is started
on the same prepared folders (a cookbook holding one recipe), the window is opened from the
main window by its keys, and the Xvfb is killed. From outside:
- the program ends by itself, with an exit status and not by a signal (no abort, no crash),
  and its output holds no report of a broken heap or an abort;
- the cookbook's data file is marked closed (its header's state byte 0) and its index still
  lists the one recipe.

Usage: x_server_death_test.py --program <brimvale binary> [--mealmaster <folder>] [--case <name> ...]
The import's cases need the shared data's Meal-Master folder.
Exit 77 (skipped) when a tool is missing on a developer's machine; in CI a missing tool fails.
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_run import index_entries  # noqa: E402
from session_end_test import Case, data_state, START_SECONDS, END_SECONDS  # noqa: E402
from xsession import StepFailed, XSession, missing_tools, skip_or_fail, run_main  # noqa: E402

MAIN = "^Brimvale$"
BOOK = "BOOK1"
RECIPE = "Saved Barley Soup"
LAYOUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "resources", "forms",
                      "BROWSER.lay")
SETTINGS = "[Configuration]\r\nTipsOn=0\r\n"
TIPS_ON = "[Configuration]\r\nTipsOn=1\r\n"
# What a process killed by the C library's heap checks or an abort leaves in its output.
CRASH_TEXT = re.compile(r"free\(\)|double free|corruption|Aborted|core dumped|Segmentation|terminate called")
WINDOW_SECONDS = 120
# The window is the question box when its title is the program's own.
QUESTION = MAIN
# Any window of the program's that was not there before.
ANY = "."

class ImportQuestion:
    """The import of a Meal-Master file from the shared data: its file dialog answered, then
    `answered` of its questions answered No; the window open next (a question, or the
    message that closes the import)."""

    def __init__(self, answered):
        self.answered = answered

    def __call__(self, session, proc, main, folder):
        dialog = open_window(session, proc, main, "ctrl+i", IMPORT_FILE)
        session.type(dialog, os.path.join(folder, MEALMASTER_FILE))
        session.xdotool("key", "Return")
        session.wait_gone(".", window=dialog)
        box = session.wait_window(QUESTION, WINDOW_SECONDS, proc=proc, gone=[main])
        for _ in range(self.answered):
            session.key(box, "alt+n")
            session.wait_gone(".", window=box)
            box = session.wait_window(QUESTION, IMPORT_SECONDS, proc=proc, gone=[main, box])
        return box


IMPORT_FILE = "^Choose the Import file\\.$"
# A Meal-Master file of the shared data, and how long the import may take to ask.
MEALMASTER_FILE = "0222-1.TXT"
IMPORT_SECONDS = 300

# name, keys from the main window (a key, or a menu path of the main menu's item names), the
# title of the window that opens (a question box carries the program's title; none: the main
# window alone), settings.
CASES = [
    ("Main window alone", None, None, SETTINGS),
    ("Delete this recipe?", "Delete", QUESTION, SETTINGS),
    ("Exit Brimvale?", ("File1", "Exit1"), QUESTION, SETTINGS),
    ("Check for and delete duplicate recipes?", ("Tools1", "CheckforDuplicateRecipes1"), QUESTION, SETTINGS),
    ("Rebuild question", "ctrl+b", QUESTION, SETTINGS),
    ("Reformat All Recipes question", ("Tools1", "ReformatRecipeMnu"), QUESTION, SETTINGS),
    ("ZIP question", "ctrl+z", QUESTION, SETTINGS),
    ("Delete cookbook question", ("File1", "Delete1"), QUESTION, SETTINGS),
    ("No recipes marked", "ctrl+c", QUESTION, SETTINGS),
    ("Tip of the Day", None, "Tip of the Day$", TIPS_ON),
    ("Add Record editor", "Insert", "^Add Record$", SETTINGS),
    ("Edit Recipe editor", "Return", "^Edit Recipe$", SETTINGS),
    ("Find criteria", "ctrl+f", "^Find What\\?$", SETTINGS),
    ("Sort order form", "ctrl+s", "^Browser Sort Definition$", SETTINGS),
    ("Configuration editor", "ctrl+d", "^Configuration Editor$", SETTINGS),
    ("Cookbook search", "ctrl+k", "^Multiple Cookbook Search$", SETTINGS),
    ("New cookbook name", "ctrl+w", "^What's the name of the new cookbook\\?$", SETTINGS),
    ("Open cookbook dialog", "ctrl+o", "^Open which Cookbook\\?$", SETTINGS),
    ("Import file dialog", "ctrl+i", "^Choose the Import file\\.$", SETTINGS),
    ("Cookbook information", ("File1", "CookbookInfo1"), "^Cookbook Information$", SETTINGS),
    ("Print cookbook options", ("File1", "PrintCookbook2"), "^CookBook Options$", SETTINGS),
    ("Print preview setup", ("File1", "PrintPreview1"), "^Brimvale Report Setup$", SETTINGS),
    ("Avery card chooser", ("File1", "Avery3x5IndexCardPrint1"), "^Avery Card Chooser$", SETTINGS),
    ("Custom setup", ("File1", "CustomSetup1"), "^Custom Report Setup$", SETTINGS),
    ("Categories editor", ("Options1", "EditLists1", "EditCategoryList1"), "^Categor", SETTINGS),
    ("Nutrient database", ("Options1", "EditNutritionalData1"), "^USDA Nutritional Data$", SETTINGS),
    ("Shopping list manager", ("Shopping1", "Edit2"), "^List Manager$", SETTINGS),
    ("Coupon form", ("Shopping1", "EditCouponList1"), "^Coupon Form$", SETTINGS),
    ("Aisle editor", ("Shopping1", "EditStoreData1"), "^Aisle Editor$", SETTINGS),
    ("Meal planner", ("Shopping1", "Calendar1"), "^Brimvale Meal Planner$", SETTINGS),
    ("Glossary", ("Help1", "Glossary1"), "^Brimvale Glossary$", SETTINGS),
    ("About box", ("Help1", "About1"), "^About", SETTINGS),
    ("Export", "ctrl+e", ANY, SETTINGS),
    ("Export Meal-Master", ("File1", "ExportMealMaster1"), ANY, SETTINGS),
    ("Save As dialog", ("File1", "SaveAs1"), ANY, SETTINGS),
    ("Recipe mailer", ("File1", "EMail1"), ANY, SETTINGS),
    ("Printer setup", ("File1", "PrinterSetup1"), ANY, SETTINGS),
    ("Print", "ctrl+p", ANY, SETTINGS),
    ("Avery 4x6 card chooser", ("File1", "Avery3x5IndexCardPrint2"), ANY, SETTINGS),
    ("RTF cookbook", ("File1", "OutputRTFCookbook1"), ANY, SETTINGS),
    ("Custom print", ("File1", "PrintCustom1"), ANY, SETTINGS),
    ("Replace criteria", ("Search2", "Replace1"), ANY, SETTINGS),
    ("Filter criteria", "ctrl+t", ANY, SETTINGS),
    ("Background colour dialog", ("Options1", "Browser1"), ANY, SETTINGS),
    ("Font dialog", ("Options1", "Font1"), ANY, SETTINGS),
    ("Units list editor", ("Options1", "EditLists1", "EditUnitList1"), ANY, SETTINGS),
    ("Preparations list editor", ("Options1", "EditLists1", "EditPreparationsList1"), ANY, SETTINGS),
    ("Descriptions list editor", ("Options1", "EditLists1", "EditDescriptionsList1"), ANY, SETTINGS),
    ("Yield list editor", ("Options1", "EditLists1", "EditServingsList1"), ANY, SETTINGS),
    ("Brand names editor", ("Options1", "EditLists1", "EditBrandNames1"), ANY, SETTINGS),
    ("Compare dialog", ("Tools1", "Compare1"), ANY, SETTINGS),
    ("Unzip dialog", "ctrl+u", ANY, SETTINGS),
    ("Import's first question", ImportQuestion(0), QUESTION, SETTINGS),
    # The last of its four questions (preview, mixed case, reformat, mark) before it runs.
    ("Import's last question", ImportQuestion(3), QUESTION, SETTINGS),
]


def main_menu():
    """The main menu from the main window's layout: {menu: (accelerator, [item names])} and
    {item: [its sub-items]}, separators left out (the keys pass over them)."""
    menus, stack = {}, []
    with open(LAYOUT) as f:
        lines = f.read().splitlines()
    for i, line in enumerate(lines):
        found = re.match(r"^( *)object (\w+): TMenuItem", line)
        if found:
            depth = len(found.group(1))
            caption = re.search(r"Caption = '(.*)'", lines[i + 1]).group(1)
            while stack and stack[-1][0] >= depth:
                stack.pop()
            if caption != "-":
                menus.setdefault(stack[-1][1] if stack else None, []).append((found.group(2), caption))
            stack.append((depth, found.group(2)))
    return menus


def menu_keys(path):
    """The keys that walk the main menu along `path` (menu, item[, sub-item])."""
    menus = main_menu()
    top = dict(menus[None])
    if path[0] not in top:
        # The main window's pop-up menu shares the layout; its items are not on the bar.
        raise StepFailed(f"no menu {path[0]} in the main menu")
    accelerator = re.search(r"&(\w)", top[path[0]]).group(1).lower()
    keys = []
    parent = path[0]
    for name in path[1:]:
        names = [n for n, _ in menus[parent]]
        if keys:
            keys.append("Right")
        keys += ["Down"] * names.index(name)
        parent = name
    return "alt+" + accelerator, keys + ["Return"]


class Template:
    """The folders every case starts from: the first start's cookbook with one recipe."""

    def __init__(self, program):
        self.folder = tempfile.mkdtemp(prefix="brimvale-xdeath-")
        with XSession() as session:
            case = Case(session, program, "template")
            case.first_start()
            editor = case.open_editor(RECIPE)
            session.key(editor, "alt+o")
            session.wait_gone("^Add Record$", window=editor)
            os.kill(case.proc.pid, signal.SIGTERM)
            case.proc.wait(timeout=END_SECONDS)
            if data_state(case.data(BOOK + ".RWZ")) != 0 or index_entries(case.data(BOOK + ".IX")) != 1:
                raise StepFailed("the prepared cookbook does not hold one recipe")
            for name in ("data", "config"):
                shutil.copytree(os.path.join(session.work, name), os.path.join(self.folder, name))

    def fill(self, session, settings):
        for name, target in (("data", session.home), ("config", session.config)):
            shutil.rmtree(target)
            shutil.copytree(os.path.join(self.folder, name), target)
        with open(os.path.join(session.config, "BRIMVALE.INI"), "w", newline="") as f:
            f.write(settings)

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)


def open_window(session, proc, main, keys, title):
    """Presses the keys in the main window until the window titled `title` shows (a key
    dropped while the main window was not ready is pressed again); the window's id."""
    # A window the start shows by itself may be there already.
    others = set(session.windows(".")) if keys is not None else set()
    for _ in range(4):
        if isinstance(keys, tuple):
            opener, walk = menu_keys(keys)
            session.key(main, opener)
            time.sleep(0.5)
            for k in walk:
                session.xdotool("key", k)
        elif keys is not None:
            session.key(main, keys)
        try:
            return session.wait_window(title, 20 if keys else WINDOW_SECONDS, proc=proc,
                                       gone=list(others | {main}))
        except StepFailed:
            if keys is None:
                raise
            session.xdotool("key", "Escape")
            session.xdotool("key", "Escape")
    raise StepFailed(f"the window '{title}' did not open")


class SetUpFailed(StepFailed):
    """The X session or the window could not be had (a loaded machine): tried once more."""


def open_case(session, program, template, name, keys, title, settings, mealmaster):
    """The program started in `session` with the case's window open: (process, window)."""
    template.fill(session, settings)
    proc = session.start_program([program], name="brimvale")
    main = session.wait_window(MAIN, START_SECONDS, proc=proc)
    if callable(keys):
        return proc, keys(session, proc, main, mealmaster)
    if title is None:
        # The main window at rest, its cookbook open.
        case = Case(session, program, name)
        case.proc = proc
        case.settled(session)
        return proc, main
    return proc, open_window(session, proc, main, keys, title)


def kill_server(session, proc, name):
    """Kills the X server under the program; the program's exit status."""
    xvfb = session.processes[0]
    os.killpg(xvfb.pid, signal.SIGKILL)
    xvfb.wait(timeout=30)
    try:
        return proc.wait(timeout=END_SECONDS)
    except subprocess.TimeoutExpired:
        raise StepFailed(f"{name}: the program did not end when its X server died")


def check_end(session, proc, code):
    """What the end left: the failures found, and the program's output."""
    log = session.log_tail(proc, 20000)
    book = os.path.join(session.home, BOOK + ".RWZ")
    failures = []
    if code < 0 or code >= 128:
        failures.append(f"ended by signal {-code if code < 0 else code - 128}")
    if CRASH_TEXT.search(log):
        failures.append("its output reports a crash: " + CRASH_TEXT.search(log).group(0))
    if data_state(book) != 0:
        failures.append(f"{BOOK}.RWZ is left marked in use (state {data_state(book)})")
    if index_entries(os.path.join(session.home, BOOK + ".IX")) != 1:
        failures.append("the index no longer lists the one recipe")
    return failures, log


def attempt_case(program, template, name, keys, title, settings, mealmaster):
    try:
        session = XSession().__enter__()
    except StepFailed as e:
        raise SetUpFailed(str(e))
    try:
        try:
            proc, window = open_case(session, program, template, name, keys, title, settings, mealmaster)
            shown = session.title(window)
        except StepFailed as e:
            raise SetUpFailed(str(e))
        code = kill_server(session, proc, name)
        failures, log = check_end(session, proc, code)
        print(f"  {name}: '{shown}' open, the X server killed: exit status {code}"
              + ("" if not failures else " - " + "; ".join(failures)))
        return failures, log
    finally:
        session.close()


def run_case(*case):
    try:
        return attempt_case(*case)
    except SetUpFailed as e:
        print(f"  {case[2]}: {e}; once more")
        return attempt_case(*case)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--case", action="append")
    parser.add_argument("--mealmaster", default="")
    options = parser.parse_args()
    missing = missing_tools(["xprop"])
    if missing:
        return skip_or_fail(missing)
    cases = [c for c in CASES if not options.case or c[0] in options.case]
    if not os.path.isfile(os.path.join(options.mealmaster, MEALMASTER_FILE)):
        print(f"the import's cases left out: no {MEALMASTER_FILE} in '{options.mealmaster}' (the shared data)")
        if os.environ.get("CI"):
            return 1
        cases = [c for c in cases if not isinstance(c[1], ImportQuestion)]
    template = Template(options.program)
    failed = []
    try:
        for name, keys, title, settings in cases:
            try:
                failures, log = run_case(options.program, template, name, keys, title, settings,
                                         options.mealmaster)
            except StepFailed as e:
                failures, log = [str(e)], ""
                print(f"  {name}: {e}")
            if failures:
                failed.append(name)
                print(log[-3000:])
    finally:
        template.remove()
    print(f"{len(cases) - len(failed)} of {len(cases)} windows ended cleanly under a dying X server")
    if failed:
        raise StepFailed("not clean under: " + ", ".join(failed))
    return 0


if __name__ == "__main__":
    run_main(main)

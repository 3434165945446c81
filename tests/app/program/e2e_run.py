"""The real program driven from first start to restart under Xvfb, as a person would.

Keys and clicks go through xdotool into the program's own windows (menus by their
accelerators, file dialogs typed into), and every step is checked from outside: the files
in the private data folder (cookbook and index, shopping list, meal plan, PDF read back with
pdfinfo/pdftotext, HTML page, ZIP, custom.rpt, the settings file), the recipe count in the
cookbook's index after each run.
A PNG of the window at work is written after each step into <captures>/e2e_NN_<step>.png.

Usage: e2e_run.py --program <brimvale binary> --captures <folder> [--mealmaster <folder>]
Exit 77 (skipped) when a tool is missing on a developer's machine; in CI ($CI set) a missing
tool is a failure.
"""
import argparse
import os
import re
import struct
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import StepFailed, XSession, missing_tools, skip_or_fail, wait_for, run_main  # noqa: E402

MAIN = "^Brimvale$"
EDITOR_ADD = "^Add Record$"
EDITOR_EDIT = "^Edit Recipe$"
FIND = "^Find What\\?$"
SHOP = "^List Manager$"
HOW_MANY = "^How Many\\?$"
PLANNER = "^Brimvale Meal Planner$"
MEAL = "^Which Meal\\?$"
BOOK_OPTIONS = "^CookBook Options$"
PREVIEW = "^Brimvale Previewer$"
REPORT_SETUP = "^Brimvale Report Setup$"
PRINT_DIALOG = "^Print$"
SAVE_PDF = "^Save the printout as PDF$"
CONFIG = "^Configuration Editor$"
SAVE_SHOP = "^Shopping list name\\?$"
SAVE_PLAN = "^Save As$"
NEW_BOOK = "^What's the name of the new cookbook\\?$"
BOOK = "FAMILY"
IMPORT_FILE = "^Choose the Import file\\.$"
MEALMASTER_FILES = ["0222-1.TXT", "31000.mmf"]
IMPORT_TIMEOUT = 300
COLUMN_LAYOUT = "Layout for the dual ingredient columns?"
IDLE_SECONDS = 3
# How long a window opened by a key may take to appear: the bound holds on a machine busy
# with a parallel build and test run; the key is pressed again only when the program sits
# idle without showing it.
WINDOW_SECONDS = 180
# How long the program must sit idle, the window not shown, before the key counts as dropped
# (long enough for a loaded window manager to map a window the program already showed).
DROPPED_KEY_IDLE_SECONDS = 10
OPEN_BOOK = "^Open which Cookbook\\?$"
# A cookbook that is never made: a start naming it, the making declined, has no book open.
MISSING_BOOK = "NOBOOK"
DEFAULT_BOOK = "^Default Cookbook\\?$"
# How long a file the program writes after a window closed (or the clipboard another
# program takes) may take on a loaded machine.
FILE_SECONDS = 60
# How long a key that must do nothing is given to show a window anyway.
NOTHING_SECONDS = 4
# The directions' limit, and the text pasted into them from another program's clipboard:
# longer than the limit, so only what fits goes in after the text already there.
DIRECTIONS_LIMIT = 8159
DIRECTIONS_TYPED = "Simmer gently."
LONG_PASTE = "".join(f"Line {i:05d} of a long pasted text.\n" for i in range(2000))  # about 70 KB
# A several-line text pasted into Custom Setup's one-line "Printer Setup String": the field
# takes it as one line, each line break a blank, and custom.rpt keeps its eight lines.
CUSTOM_SETUP = "^Custom Report Setup$"
CUSTOM_PASTE = "".join(f"Setup line {i} for the printer.\r\n" for i in range(40)) + "\nit's done."
CUSTOM_DEFAULT_LINES = ["\\27@", "21", "F", "T", "T", "T", "LPT1"]
# Up presses from the File menu's first item to "Custom Setup" (Exit, Custom Print, Custom Setup).
FILE_MENU_UP_TO_CUSTOM_SETUP = 3

# Where the controls without an accelerator sit in their windows (client coordinates of the
# layouts in resources/forms).
EDITOR_FIRST_QTY = (70, 234)
MAIN_TAB_A = (13, 400)
EDITOR_CANCEL = (121, 470)
# The directions memo under the ingredient grid on the first tab (single-page format, the
# editor's default: there is no "Preparation" tab).
EDITOR_DIRECTIONS = (300, 370)
SHOP_INCLUDE_ALL = (272, 102)
SHOP_DONE = (582, 254)
PLAN_ADD = (223, 34)
PLAN_CLEAR_ALL = (223, 90)
PLAN_CLOSE = (223, 146)
MEAL_MAIN_ENTREE = (24, 126)
MEAL_OK = (92, 302)
OPTIONS_PREVIEW = (207, 329)
OPTIONS_DONE = (417, 329)
PREVIEW_PRINT = (528, 16)
SETUP_OK = (351, 26)
SETUP_SETUP = (351, 98)
SETUP_HTML = (26, 166)
PRINT_OUTPUT_FILE = (165, 115)
CONFIG_ZIP_ON_CLOSE = (262, 170)
CONFIG_OK = (393, 372)

# Down presses from the first item of the main window's File menu to "Print Cookbook".
FILE_MENU_TO_PRINT_COOKBOOK = 11

RECIPES = [
    ("Apple Crumble", "Desserts", "Apples", "4", "",
     [("4", "apples", "sliced"), ("1 c", "flour", ""), ("2 tb", "butter", "")]),
    ("Pumpkin Soup", "Soups", "Pumpkin", "4", "0030",
     [("2 lb", "pumpkin", "cubed"), ("1 qt", "chicken stock", ""), ("1", "onion", "chopped")]),
]
FOUND = "Pumpkin Soup"
# The soup's preparation time as the cookbook stores it (a length byte, then "hh:mm").
SOUP_PREP_TIME = b"\x0500:30"


def index_entries(path):
    """The number of entries of the first key in a cookbook's index (its header in block 0)."""
    with open(path, "rb") as f:
        head = f.read(26)
    return struct.unpack_from("<i", head, 22)[0]


def open_files(pid):
    """The files a process holds open (its descriptors' targets)."""
    folder = f"/proc/{pid}/fd"
    found = set()
    try:
        for fd in os.listdir(folder):
            try:
                found.add(os.path.realpath(os.readlink(os.path.join(folder, fd))))
            except OSError:
                pass
    except OSError:
        pass
    return found


class Run:
    def __init__(self, session, program, captures):
        self.s = session
        self.program_path = program
        self.step = 0
        self.proc = None
        self.main = None
        self.left_out = []
        self.expected_count = len(RECIPES)

    # ---- helpers

    def shot(self, name, window):
        path = self.s.capture(f"e2e_{self.step:02d}_{name}", window)
        print(f"  capture: {path}")

    def begin(self, name):
        self.step += 1
        print(f"step {self.step:02d}: {name}")

    def capture_failed(self, prefix):
        """A PNG of the whole screen after a failed step, while the program still runs."""
        if self.main and self.proc and self.proc.poll() is None:
            try:
                self.s.capture(f"{prefix}_{self.step:02d}_failed", None)
            except Exception:  # noqa: BLE001 - the failure itself is what is reported
                pass

    def leave_out(self, name, why):
        self.step += 1
        line = f"step {self.step:02d}: {name}: left out ({why})"
        print(line)
        self.left_out.append(line)

    def window(self, pattern, timeout=60, gone=None):
        return self.s.wait_window(pattern, timeout, proc=self.proc, gone=gone)

    def data(self, name):
        return os.path.join(self.s.home, name)

    def menu(self, window, opener, keys, result, gone=None):
        """Opens a menu of `window` (an accelerator key or a click at a point) and walks it with
        `keys`; returns the window titled `result` that the command shows. A menu that did not
        open in time is closed and opened again."""
        for _ in range(4):
            if isinstance(opener, tuple):
                self.s.click(window, *opener)
            else:
                self.s.key(window, opener)
            time.sleep(0.5)
            for k in keys:
                self.s.xdotool("key", k)
            try:
                return self.window(result, 10, gone=gone)
            except StepFailed:
                self.s.xdotool("key", "Escape")
                self.s.xdotool("key", "Escape")
        return self.window(result, 10, gone=gone)

    def type_into(self, window, text):
        self.s.type(window, text)

    def file_dialog(self, dialog, path):
        """Types `path` into the file-name box of a file dialog and accepts it."""
        self.s.type(dialog, path)
        self.s.xdotool("key", "Return")
        self.s.wait_gone(".", window=dialog)

    def start(self, first):
        self.proc = self.s.start_program([self.program_path], name="brimvale")
        if first:
            question = self.window(MAIN, 300)
            wait_for(lambda: len(self.s.windows(MAIN)) >= 2 or self.proc.poll() is not None, 120,
                     "the first-start question")
            question = self.s.windows(MAIN)[-1]
            self.s.answer_until(question, "Return", lambda: os.path.exists(self.data("BOOK1.RWZ")), "BOOK1.RWZ")
        tip = self.window("Tip of the Day", 120)
        self.s.answer_until(tip, "Return", lambda: not self.s.windows("Tip of the Day"), "the tip to close")
        self.main = self.window(MAIN)

    def exit_program(self):
        """File: Exit (the last item), answered Yes."""
        self.menu(self.main, "alt+f", ["Up", "Return"], MAIN, gone=[self.main])

        def answered():
            questions = [w for w in self.s.windows(MAIN) if w != self.main]
            if questions and self.proc.poll() is None:
                try:
                    self.s.key(questions[-1], "Return")
                except StepFailed:  # the question closed meanwhile
                    pass
                time.sleep(1)
            return self.proc.poll() is not None
        wait_for(answered, 60, "the program to end")
        if self.proc.returncode != 0:
            raise StepFailed(f"the program ended with {self.proc.returncode}: " + self.s.log_tail(self.proc))

    # ---- the steps

    def first_start(self):
        self.begin("first start")
        self.start(first=True)
        for name in ("BOOK1.RWZ", "BOOK1.IX"):
            if not os.path.exists(self.data(name)):
                raise StepFailed(name + " was not made on the first start")
        self.shot("first_start", self.main)

    def create_cookbook(self):
        self.begin("create a cookbook")
        dialog = self.menu(self.main, "ctrl+w", [], NEW_BOOK)  # File: New Cookbook (Ctrl+W)
        self.shot("new_cookbook_name", dialog)
        self.s.type(dialog, self.data(BOOK + ".RWZ"))
        self.s.xdotool("key", "Return")
        self.s.wait_gone(".", window=dialog)
        question = self.window(MAIN, gone=[self.main])  # "Do you want to import recipes ...?"
        self.shot("import_question", question)
        self.s.key(question, "alt+n")
        self.s.wait_gone(".", window=question)
        for name in (BOOK + ".RWZ", BOOK + ".IX"):
            if not os.path.exists(self.data(name)):
                raise StepFailed(name + " was not made by New Cookbook")
        self.shot("new_cookbook", self.main)

    def cpu_time(self):
        with open(f"/proc/{self.proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])

    def answer_no_until_idle(self, first_shot):
        """Answers every question the program asks with No (an OK box with Return) until no
        question is up and the program has used no processor time for a while."""
        quiet_since, last_cpu, shot = None, None, False
        end = time.monotonic() + IMPORT_TIMEOUT
        while time.monotonic() < end:
            if self.proc.poll() is not None:
                raise StepFailed("the program ended during the import: " + self.s.log_tail(self.proc))
            questions = [w for w in self.s.windows(".") if w != self.main]
            if questions:
                quiet_since = None
                if not shot:
                    self.shot(first_shot, questions[-1])
                    shot = True
                try:
                    if self.s.title(questions[-1]) == COLUMN_LAYOUT:
                        # Meal-Master's two ingredient columns are read down, then across.
                        self.s.type(questions[-1], "2")
                        self.s.xdotool("key", "Return")
                        time.sleep(0.5)
                        continue
                    self.s.key(questions[-1], "alt+n")
                    time.sleep(2)  # a box without "No" is still up: its OK
                    if questions[-1] in self.s.windows("."):
                        self.s.key(questions[-1], "Return")
                except StepFailed:  # the question closed meanwhile
                    pass
                continue
            cpu = self.cpu_time()
            if cpu != last_cpu:
                last_cpu, quiet_since = cpu, time.monotonic()
            elif time.monotonic() - quiet_since >= IDLE_SECONDS:
                return
            time.sleep(0.5)
        raise StepFailed("the import did not end")

    def import_mealmaster(self, folder):
        self.begin("import the shared Meal-Master files")
        accepted = 0
        for name in MEALMASTER_FILES:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                recipes = sum(1 for line in f if b"MEAL-MASTER" in line.upper())
            dialog = self.menu(self.main, "ctrl+i", [], IMPORT_FILE)  # File: Import (Ctrl+I)
            self.s.type(dialog, path)
            self.s.xdotool("key", "Return")
            self.s.wait_gone(".", window=dialog)
            self.answer_no_until_idle(f"import_question_{name.split('.')[0]}")
            rejects = self.data("REJECTED.TXT")
            with open(rejects, "rb") as f:
                rejected = sum(1 for line in f if b"Brimvale Import Error" in line)
            accepted += recipes - rejected
            print(f"  {name}: {recipes} recipes, {rejected} rejected")
        self.expected_count += accepted
        self.shot("imported", self.main)

    def key_until_window(self, window, key, pattern, what):
        """Presses `key` in `window` until a window titled `pattern` shows; returns it. While
        the program works on the key it is not pressed again (a second press would land in
        the window being opened); only a program idle without the window has dropped it."""
        end = time.monotonic() + WINDOW_SECONDS
        while time.monotonic() < end:
            if window in self.s.windows("."):
                self.s.key(window, key)
            quiet_since, last_cpu = None, None
            while time.monotonic() < end:
                shown = self.s.windows(pattern)
                if shown:
                    return shown[-1]
                if self.proc.poll() is not None:
                    raise StepFailed(f"the program ended waiting for {what}: " + self.s.log_tail(self.proc))
                cpu = self.cpu_time()
                if cpu != last_cpu:
                    last_cpu, quiet_since = cpu, time.monotonic()
                elif time.monotonic() - quiet_since >= DROPPED_KEY_IDLE_SECONDS:
                    break  # idle without the window: the key was dropped
                time.sleep(0.2)
        raise StepFailed(f"timed out waiting for {what}")

    def add_recipe(self, name, category, main, servings, prep_time, lines):
        editor = self.key_until_window(self.main, "Insert", EDITOR_ADD, "the recipe editor")
        for text, key in ((name, "Tab"), (category, "Tab"), (main, "Tab"), (servings, None)):
            self.s.type(editor, text)
            if key:
                self.s.xdotool("key", key)
        if prep_time:
            self.s.key(editor, "alt+p")  # Prep Time
            self.s.xdotool("type", "--delay", "30", prep_time)
        self.s.click(editor, *EDITOR_FIRST_QTY)
        for qty, ingredient, prep in lines:
            for text in (qty, ingredient, prep):
                if text:
                    self.s.xdotool("type", "--delay", "30", text)
                    # The first character opens the cell's editor through the program's
                    # message queue: Return waits until a loaded machine has run it.
                    time.sleep(0.3)
                self.s.xdotool("key", "Return")
        return editor

    def enter_recipes(self):
        self.begin("recipes typed into the editor")
        for i, recipe in enumerate(RECIPES):
            editor = self.add_recipe(*recipe)
            if i == len(RECIPES) - 1:
                self.shot("recipe_typed", editor)
            self.s.key(editor, "alt+o")
            self.s.wait_gone(EDITOR_ADD, window=editor)
        self.shot("recipes_entered", self.main)

    def find_soup(self, shot):
        """Edit: Find (Ctrl+F) with the soup's name: the list goes to the soup."""
        self.s.key(self.main, "ctrl+f")
        criteria = self.window(FIND)
        # The name field keeps the last criteria: selected and replaced (Ctrl+A types "ä" in
        # the editor's fields).
        self.s.key(criteria, "End", "shift+Home")
        self.s.type(criteria, FOUND)
        self.shot(shot + "_what", criteria)
        self.s.key(criteria, "alt+o")
        self.s.wait_gone(FIND, window=criteria)
        self.shot(shot, self.main)

    def find_recipe(self):
        self.begin("find a recipe")
        self.find_soup("found")

    def open_and_change_servings(self):
        self.begin("open the recipe and change its servings")
        # Return on the recipe Find highlighted: the list has the keyboard again after the walk.
        editor = self.key_until_window(self.main, "Return", EDITOR_EDIT, "the recipe editor")
        self.shot("opened", editor)
        self.s.key(editor, "alt+r")  # ReCalc
        self.s.xdotool("type", "8")
        self.s.xdotool("key", "alt+a")  # on to Category: the new count is taken
        # Tools: Switch Servings is its last item.
        self.s.key(editor, "alt+t")
        time.sleep(0.5)
        self.s.xdotool("key", "Up")
        self.s.xdotool("key", "Return")
        wait_for(lambda: self.s.windows(EDITOR_EDIT) == [editor], 10, "the menu to close")
        time.sleep(0.5)
        self.shot("servings_switched", editor)
        self.s.key(editor, "alt+o")
        self.s.wait_gone(EDITOR_EDIT, window=editor)

    def shopping_list(self):
        self.begin("make a shopping list")
        # Shopping: Add Current Recipe to List; the recipe has a ReCalc count, so first "How
        # Many?" with its servings (8, the default button) and its ReCalc count (4).
        how_many = self.menu(self.main, "alt+p", ["Return"], HOW_MANY)
        self.shot("how_many", how_many)
        self.s.key(how_many, "Return")
        manager = self.window(SHOP)
        self.s.click(manager, *SHOP_INCLUDE_ALL)
        time.sleep(0.3)
        self.shot("shopping_list", manager)
        target = self.data("WEEK.SHP")
        # File: Save Shopping List
        self.file_dialog(self.menu(manager, "alt+f", ["Return"], SAVE_SHOP), target)
        text = wait_for(lambda: os.path.exists(target) and open(target, encoding="cp1252").read(), 30, "WEEK.SHP")
        lines = [l for l in text.splitlines() if l.strip()]
        # Found and opened the soup, doubled from 4 to 8 servings; written with each word
        # capitalised, as the editor's "Capitalize each word" (on by default) asks.
        expected = ["Pumpkin; 4 Lbs", "Chicken Stock; 8 Cups", "Onion; 2"]
        if lines != expected:
            raise StepFailed(f"WEEK.SHP holds {lines}, expected {expected}")
        self.s.click(manager, *SHOP_DONE)
        self.s.wait_gone(SHOP, window=manager)

    def plan_meal(self):
        self.begin("plan a meal: the recipe picked by a letter tab")
        # The tab "A" moves the list to the first recipe under A (imported ones may come
        # before Apple Crumble); the soup was highlighted before.
        self.s.click(self.main, *MAIN_TAB_A)
        time.sleep(0.5)
        self.shot("tab_a", self.main)
        # Shopping: Meal Planner (the last item)
        planner = self.menu(self.main, "alt+p", ["Up", "Return"], PLANNER)
        self.s.click(planner, *PLAN_ADD)
        meal = self.window(MEAL)
        self.s.click(meal, *MEAL_MAIN_ENTREE)
        self.shot("which_meal", meal)
        self.s.click(meal, *MEAL_OK)
        self.s.wait_gone(MEAL, window=meal)
        self.shot("meal_planned", planner)
        target = self.data("WEEK.PLN")
        self.file_dialog(self.menu(planner, "alt+f", ["a"], SAVE_PLAN), target)  # File: Save As
        text = wait_for(lambda: os.path.exists(target) and open(target, encoding="cp1252").read(), 30, "WEEK.PLN")
        entry = "  - [Main Entr\u00e9e] "
        planned = [line[len(entry):] for line in text.splitlines() if line.startswith(entry)]
        if len(planned) != 1 or not planned[0].startswith("A"):
            raise StepFailed("WEEK.PLN does not plan the recipe under the tab A as a main course: " + repr(text))
        print(f"  WEEK.PLN: {planned[0]}")
        # Clear All (answered Yes) takes the planned recipe's mark away again: the steps after
        # work on the highlighted soup.
        self.s.click(planner, *PLAN_CLEAR_ALL)
        question = self.window(MAIN, gone=[self.main])
        self.s.key(question, "Return")
        self.s.wait_gone(".", window=question)
        self.s.click(planner, *PLAN_CLOSE)
        self.s.wait_gone(PLANNER, window=planner)
        self.find_soup("soup_again")

    def print_cookbook(self):
        self.begin("print the cookbook with contents to PDF")
        options = self.menu(self.main, "alt+f", ["Down"] * FILE_MENU_TO_PRINT_COOKBOOK + ["Return"], BOOK_OPTIONS)
        self.shot("cookbook_options", options)
        self.s.click(options, *OPTIONS_PREVIEW)
        preview = self.window(PREVIEW, 120)
        time.sleep(0.5)
        self.shot("cookbook_preview", preview)
        self.s.click(preview, *PREVIEW_PRINT)
        setup = self.window(REPORT_SETUP)
        self.s.click(setup, *SETUP_SETUP)
        dialog = self.window(PRINT_DIALOG)
        target = self.data("COOKBOOK.PDF")
        self.s.click(dialog, *PRINT_OUTPUT_FILE)
        self.s.xdotool("key", "ctrl+a")
        self.s.xdotool("type", "--delay", "20", target)
        self.shot("print_to_pdf", dialog)
        self.s.xdotool("key", "Return")
        self.s.wait_gone(PRINT_DIALOG, window=dialog)
        self.s.click(setup, *SETUP_OK)
        # "Print to PDF" asks where the printout goes, proposing the file chosen above.
        save = self.window(SAVE_PDF)
        self.shot("save_pdf", save)
        self.s.activate(save)
        self.s.xdotool("key", "ctrl+a")
        self.file_dialog(save, target)
        wait_for(lambda: os.path.exists(target) and not self.s.windows(REPORT_SETUP), 120, "COOKBOOK.PDF")
        options = self.window(BOOK_OPTIONS)
        self.s.click(options, *OPTIONS_DONE)
        self.s.wait_gone(BOOK_OPTIONS, window=options)
        self.check_pdf(target)

    def check_pdf(self, path):
        info = subprocess.run(["pdfinfo", path], capture_output=True, text=True).stdout
        pages = int(next(l.split()[-1] for l in info.splitlines() if l.startswith("Pages:")))
        text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True).stdout
        # Words only: the title is spread over the page's width.
        sheets = [" ".join(sheet.split()) for sheet in text.split("\f")]
        # The contents come first, on pages without a number; "Page 1" ends the first page after.
        first = next((i for i, sheet in enumerate(sheets) if sheet.endswith("Page 1")), None)
        if first is None or first == 0 or pages < first + 2 * len(RECIPES):
            raise StepFailed(f"COOKBOOK.PDF has {pages} pages and no contents before page 1: {text[:1500]!r}")
        contents = " ".join(sheets[:first])
        for name, category, *_ in RECIPES:
            # The contents name the numbered page on which the recipe stands.
            found = re.search(re.escape(category) + r" .*?" + re.escape(name) + r" (\d+)", contents)
            if not found:
                raise StepFailed(f"the contents do not list {name} under {category}: {contents[:3000]!r}")
            page = int(found.group(1))
            sheet = sheets[first + page - 1] if first + page - 1 < len(sheets) else ""
            if name not in sheet or not sheet.endswith(f"Page {page}"):
                raise StepFailed(f"page {page} of COOKBOOK.PDF does not print {name}: {sheet[:1500]!r}")
            if name == FOUND and "Yield: 8 Servings" not in sheet:
                raise StepFailed(f"{name} is not printed with its new servings: {sheet!r}")
        print(f"  COOKBOOK.PDF: {pages} pages, the contents point at every recipe's page")

    def export_html(self):
        self.begin("export the recipe as HTML")
        # The main window's Print Preview asks the report setup first, where HTML is one of
        # the outputs; the highlighted recipe is still the soup.
        setup = self.menu(self.main, "alt+f", ["v"], REPORT_SETUP)
        self.s.click(setup, *SETUP_HTML)
        self.shot("html_chosen", setup)
        self.s.click(setup, *SETUP_OK)
        target = self.data("SOUP.HTM")
        dialog = self.window(".", gone=[self.main, setup])
        self.s.type(dialog, target)
        self.s.xdotool("key", "Return")
        # Nothing is marked: the highlighted soup is written, "How Many?" answered with its
        # default button (the servings).
        def written():
            for question in self.s.windows(HOW_MANY) + [w for w in self.s.windows(MAIN) if w != self.main]:
                self.shot("html_question", question)
                self.s.key(question, "Return")
            return (os.path.exists(target) and os.path.getsize(target) > 0 and
                    open(target, encoding="cp1252").read())
        text = wait_for(written, 60, "SOUP.HTM")
        if FOUND not in text or "<html" not in text.lower():
            raise StepFailed("SOUP.HTM is no page of the soup: " + text[:300])
        print(f"  SOUP.HTM: {len(text)} characters")

    def open_custom_setup(self):
        return self.menu(self.main, "alt+f", ["Up"] * FILE_MENU_UP_TO_CUSTOM_SETUP + ["Return"], CUSTOM_SETUP)

    def paste_into_custom_setup(self):
        self.begin("a several-line text pasted into Custom Setup's printer string")
        self.own_clipboard(CUSTOM_PASTE)
        setup = self.open_custom_setup()
        # The printer string has the focus with its text selected: the paste replaces it.
        self.s.key(setup, "ctrl+v")
        time.sleep(1)
        self.shot("custom_setup_pasted", setup)
        self.s.key(setup, "alt+o")
        self.s.wait_gone(CUSTOM_SETUP, window=setup)
        self.check_custom_rpt()

    def check_custom_rpt(self):
        """custom.rpt holds its eight lines: the paste on the first, the defaults after it. The
        program writes it once the dialog has closed: it is waited for."""
        expected = [re.sub(r"\r\n|\r|\n", " ", CUSTOM_PASTE)] + CUSTOM_DEFAULT_LINES + [""]

        def text():
            try:
                with open(self.data("custom.rpt"), "rb") as f:
                    return f.read().decode("cp1252")
            except OSError:
                return None
        try:
            wait_for(lambda: (text() or "").split("\r\n") == expected, FILE_SECONDS, "custom.rpt")
        except StepFailed:
            found = text()
            if found is None:
                raise StepFailed("custom.rpt was not written")
            lines = len(found.split("\r\n")) - 1
            raise StepFailed(f"custom.rpt holds {lines} lines, not 8: {found[:600]!r}")
        print("  custom.rpt: 8 lines, the paste on the first")

    def check_settings_file(self):
        """BRIMVALE.INI parses: each line a section, a key with its value, a comment or blank,
        and the keys the run set are there."""
        path = os.path.join(self.s.config, "BRIMVALE.INI")
        with open(path, "rb") as f:
            text = f.read().decode("cp1252")
        if not text.endswith("\r\n"):
            raise StepFailed("BRIMVALE.INI does not end its last line")
        section, keys = None, {}
        for line in text[:-2].split("\r\n"):
            stripped = line.strip()
            if stripped.startswith("[") and stripped.endswith("]"):
                section = stripped[1:-1].strip().lower()
            elif "=" in stripped and section:
                keys.setdefault((section, stripped.split("=", 1)[0].strip().lower()), stripped.split("=", 1)[1].strip())
            elif stripped and not stripped.startswith(";"):
                raise StepFailed(f"BRIMVALE.INI has a stray line: {line[:200]!r}")
        if keys.get(("configuration", "ziponexit")) != "1" or not keys.get(("configuration", "cookbook")):
            raise StepFailed(f"BRIMVALE.INI lost keys of [Configuration]: {text[:1500]!r}")
        print(f"  BRIMVALE.INI: {len(keys)} keys, each on its own line")

    def custom_setup_reads_back(self):
        self.begin("Custom Setup after the restart")
        setup = self.open_custom_setup()
        self.shot("custom_setup_again", setup)
        self.s.key(setup, "Escape")
        self.s.wait_gone(CUSTOM_SETUP, window=setup)
        self.check_custom_rpt()

    def zip_on_exit(self):
        self.begin("ZIP on exit chosen in the configuration editor")
        self.s.key(self.main, "ctrl+d")
        config = self.window(CONFIG)
        self.s.click(config, *CONFIG_ZIP_ON_CLOSE)
        self.shot("zip_on_close", config)
        self.s.click(config, *CONFIG_OK)
        self.s.wait_gone(CONFIG, window=config)

    def exit_and_check(self):
        self.begin("exit")
        self.exit_program()
        count = index_entries(self.data(BOOK + ".IX"))
        if count != self.expected_count:
            raise StepFailed(f"the index holds {count} recipes after the exit, not {self.expected_count}")
        self.book_zip = wait_for(lambda: [n for n in os.listdir(self.s.home) if n.upper().endswith(".ZIP")], 30,
                                 "the cookbook's ZIP")[0]
        with zipfile.ZipFile(self.data(self.book_zip)) as z:
            names = sorted(n.upper() for n in z.namelist())
            if z.testzip() is not None or BOOK + ".RWZ" not in names:
                raise StepFailed(f"{self.book_zip} is not a whole cookbook: {names}")
        print(f"  {self.book_zip}: {names}; index: {count} recipes")
        self.check_settings_file()

    def restart(self):
        self.begin("start again and open the cookbook")
        self.start(first=False)
        # The program starts on its default cookbook; the new one is opened (Ctrl+O).
        dialog = self.menu(self.main, "ctrl+o", [], OPEN_BOOK)
        self.file_dialog(dialog, self.data(BOOK + ".RWZ"))
        book = os.path.realpath(self.data(BOOK + ".RWZ"))
        wait_for(lambda: book in open_files(self.proc.pid), 30, f"the program to open {BOOK}.RWZ")
        self.shot("reopened", self.main)
        for name in ("WEEK.SHP", "WEEK.PLN", "COOKBOOK.PDF", self.book_zip):
            if not os.path.exists(self.data(name)):
                raise StepFailed(name + " is gone after the restart")

    def prep_time_kept(self):
        self.begin("the soup opened first after the restart keeps its preparation time")
        # Typed into the list, the name moves it to the soup (Find would show the editor
        # for its criteria first; this is the editor's first showing since the start).
        self.s.type(self.main, FOUND)
        time.sleep(0.5)
        self.shot("jumped_to_soup", self.main)
        editor = self.key_until_window(self.main, "Return", EDITOR_EDIT, "the recipe editor")
        self.shot("reopened_soup", editor)
        self.s.key(editor, "alt+e")  # Notes
        self.s.xdotool("type", "--delay", "30", "Good cold.")
        self.paste_long_directions(editor)
        self.s.key(editor, "alt+o")
        self.s.wait_gone(EDITOR_EDIT, window=editor)

    def own_clipboard(self, text):
        """Another program (xclip) takes the clipboard with `text`; back once it holds it."""
        owner = self.s.start(["xclip", "-selection", "clipboard", "-i"], env=self.s.env, stdin=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        owner.stdin.write(text.encode("ascii"))
        owner.stdin.close()
        wait_for(lambda: self.clipboard() == text, FILE_SECONDS, "the other program to hold the clipboard")

    def clipboard(self):
        """The clipboard's text as another program reads it; None when nobody holds it."""
        try:
            result = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.s.env, capture_output=True,
                                    timeout=FILE_SECONDS)
        except subprocess.TimeoutExpired:
            return None
        return result.stdout.decode("ascii", errors="replace") if result.returncode == 0 else None

    def paste_long_directions(self, editor):
        """Directions typed, then a text far over their limit pasted after them from a
        clipboard another program holds: the typed text stays, the paste is cut at the limit."""
        self.s.click(editor, *EDITOR_DIRECTIONS)
        self.s.xdotool("key", "ctrl+End")
        self.s.xdotool("type", "--delay", "30", DIRECTIONS_TYPED)
        self.s.xdotool("key", "Return")
        self.own_clipboard(LONG_PASTE)
        self.s.key(editor, "ctrl+v")
        time.sleep(2)
        if self.proc.poll() is not None:
            raise StepFailed("the program ended on the long paste: " + self.s.log_tail(self.proc))
        self.shot("long_paste", editor)

    def check_directions(self):
        """The soup's record holds the typed directions and the paste's start, but no more
        than the directions' limit."""
        with open(self.data(BOOK + ".RWZ"), "rb") as f:
            data = f.read()
        start = data.find(DIRECTIONS_TYPED.encode())
        if start < 0:
            raise StepFailed(f"{BOOK}.RWZ lost the typed directions on the long paste")
        lines = re.findall(rb"Line \d{5} of a long pasted text\.", data)
        kept = len(lines) * len("Line 00000 of a long pasted text.\r\n")
        if not lines or kept > DIRECTIONS_LIMIT:
            raise StepFailed(f"{BOOK}.RWZ holds {len(lines)} pasted lines ({kept} bytes) for a limit of {DIRECTIONS_LIMIT}")
        print(f"  {BOOK}.RWZ: the directions keep the typed text and {len(lines)} pasted lines")

    def check_prep_time(self):
        with open(self.data(BOOK + ".RWZ"), "rb") as f:
            data = f.read()
        # The edit is stored, and no record holds the time garbled ("00::3").
        found = set(re.findall(rb"\x05\d\d:.\d", data))
        if b"Good cold." not in data or found != {SOUP_PREP_TIME}:
            raise StepFailed(f"{BOOK}.RWZ does not hold the soup's edit with its time 00:30 alone: {found}")
        print(f"  {BOOK}.RWZ: the soup's preparation time is 00:30")

    def second_start(self):
        self.begin("a second start raises the first")
        self.s.xdotool("windowminimize", "--sync", self.main)
        wait_for(lambda: self.main not in self.s.windows(MAIN), 30, "the main window to be minimised")
        second = self.s.start_program([self.program_path], name="second")
        try:
            code = second.wait(timeout=60)
        except subprocess.TimeoutExpired:
            raise StepFailed("the second copy did not end: " + self.s.log_tail(second))
        if code != 0:
            raise StepFailed(f"the second copy ended with {code}: " + self.s.log_tail(second))
        wait_for(lambda: self.main in self.s.windows(MAIN), 30, "the first copy's main window to come back")
        if self.s.windows(MAIN) != [self.main] or self.proc.poll() is not None:
            raise StepFailed("the second start left another window or ended the first copy")
        self.shot("raised", self.main)

    def final_exit(self):
        self.begin("exit again")
        self.exit_program()
        count = index_entries(self.data(BOOK + ".IX"))
        if count != self.expected_count:
            raise StepFailed(f"the index holds {count} recipes after the second run, not {self.expected_count}")
        self.check_prep_time()
        self.check_directions()
        self.check_settings_file()

    def nothing_shows(self, key, what):
        """`key` pressed in the main window shows no window."""
        before = set(self.s.windows("."))
        self.s.key(self.main, key)
        time.sleep(NOTHING_SECONDS)
        shown = [w for w in self.s.windows(".") if w not in before]
        if shown:
            raise StepFailed(f"{key} showed {[self.s.title(w) for w in shown]} with no cookbook open ({what})")

    def decline_every_cookbook(self):
        """Answers the start's offers until the tip shows: the default cookbook's file dialog
        cancelled, making the cookbook and picking another declined."""
        end = time.monotonic() + WINDOW_SECONDS
        shot = False
        while time.monotonic() < end:
            if self.proc.poll() is not None:
                raise StepFailed("the program ended declining the cookbooks: " + self.s.log_tail(self.proc))
            if self.s.windows("Tip of the Day"):
                return
            try:
                for dialog in self.s.windows(DEFAULT_BOOK):
                    self.s.key(dialog, "Escape")
                questions = self.s.windows(MAIN)
                if len(questions) >= 2:
                    if not shot:
                        self.shot("create_question", questions[-1])
                        shot = True
                    self.s.key(questions[-1], "alt+n")
            except StepFailed:  # the window closed meanwhile
                pass
            time.sleep(1)
        raise StepFailed("timed out declining the cookbooks")

    def no_cookbook(self):
        self.begin("no cookbook open: the book's commands stay off")
        # The default cookbook (and the archive that zipping on close made of it) moved away:
        # a start naming a cookbook that is not there falls back on it, and with it missing
        # too, every offer is declined.
        for name in os.listdir(self.s.home):
            if name.upper().startswith("BOOK1."):
                os.rename(self.data(name), self.data(name + ".AWAY"))
        self.proc = self.s.start_program([self.program_path, self.data(MISSING_BOOK + ".RWZ")], name="nobook")
        self.decline_every_cookbook()
        tip = self.window("Tip of the Day", 120)
        self.s.answer_until(tip, "Return", lambda: not self.s.windows("Tip of the Day"), "the tip to close")
        self.main = self.window(MAIN)
        self.nothing_shows("Insert", "Add Recipe")
        self.nothing_shows("ctrl+i", "Import")
        # An editor shown and closed leaves the commands as they were.
        self.s.key(self.main, "ctrl+d")
        config = self.window(CONFIG)
        self.s.click(config, *CONFIG_OK)
        self.s.wait_gone(CONFIG, window=config)
        self.nothing_shows("Insert", "Add Recipe after an editor closed")
        self.nothing_shows("ctrl+i", "Import after an editor closed")
        self.shot("no_book", self.main)
        for name in (MISSING_BOOK + ".RWZ", "BOOK1.RWZ"):
            if os.path.exists(self.data(name)):
                raise StepFailed(name + " was made though the making was declined")
        self.exit_program()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--captures", required=True)
    parser.add_argument("--mealmaster")
    options = parser.parse_args()

    missing = missing_tools(["pdfinfo", "pdftotext", "xclip"])
    if missing:
        return skip_or_fail(missing)
    started = time.monotonic()
    with XSession(options.captures) as session:
        run = Run(session, options.program, options.captures)
        try:
            run.first_start()
            run.create_cookbook()
            run.enter_recipes()
            if options.mealmaster and os.path.isdir(options.mealmaster):
                run.import_mealmaster(options.mealmaster)
            else:
                run.leave_out("import the shared Meal-Master files", "the shared data folder is absent")
            run.find_recipe()
            run.open_and_change_servings()
            run.shopping_list()
            run.plan_meal()
            run.print_cookbook()
            run.export_html()
            run.paste_into_custom_setup()
            run.zip_on_exit()
            run.exit_and_check()
            run.restart()
            run.custom_setup_reads_back()
            run.prep_time_kept()
            run.second_start()
            run.final_exit()
            run.no_cookbook()
        except StepFailed:
            run.capture_failed("e2e")
            raise
    print(f"end-to-end run: OK in {time.monotonic() - started:.0f} s"
          + (f", {len(run.left_out)} steps left out" if run.left_out else ""))
    return 0


if __name__ == "__main__":
    run_main(main)

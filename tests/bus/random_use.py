#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Uses the reader at random, as a new reader with a screen reader might: presses on the ribbon,
rows of the catalogue, choices in the combo boxes, odd sizes and terms, loose keys, the message
boxes, the search dialog, the print preview and its print dialog, two actions back to back and
a bus action followed at once by a key. Actions go over the accessibility bus and through the
X server. After every action: the reader still runs (no crash), answers the bus within a limit
(no hang), and no window is open twice (no second message box over a first, no second dialog of
one kind). Prints the seed first, so that a run can be replayed, and at the end the actions by
kind and the reader's memory at the start and the end.

Run inside a private session bus (dbus-run-session); starts its own X server, window manager
and reader, and stops them whatever happens.
Usage: random_use.py PROGRAM [--seed N] [--actions N]; the seed also from KAVRESH_RANDOM_SEED
"""
import argparse
import collections
import os
import random
import signal
import sys
import time

import pyatspi

from bus_session import (BUTTON, action_names, do_action, find, keys, reader_on_the_bus,
                         run_with_reader, wait_for)

HANG_LIMIT_S = 30
PAUSE_S = 0.08

MAIN_TITLE = "مجله کاورش"
RIBBON = ["علامت زدن در تمام متن", "حذف موارد يافته شده", "چاپ متن", "جستجوی پیشرفته",
          "نمايش صفحه", "درباره", "پررنگ", "کج"]
COMBOS = ["قالب منو", "اندازه قلم"]
TREE = "فهرست مجله‌ها و مقاله‌ها"
FIND_EDIT = "عبارت"
SIZES = ["18,5", "", "abc", "999", "7", "24", " 12"]
TERMS = ["world", "'", "%", "_", "a'b", "کتاب", "ی", "x" * 60, "<b>", "\\"]
LOOSE_KEYS = ["Tab", "shift+Tab", "Down", "Up", "Return", "Escape", "F3", "shift+F3", "space",
              "ctrl+f", "alt+Down"]

SEARCH_DIALOG = "جستجوی پیشرفته"
PREVIEW = "پیش‌نمایش چاپ"
DIALOG_BUTTONS = {
    SEARCH_DIALOG: ["جستجو", "مشاهده", "انصراف", "عنوان مقالات", "متن مقالات", "نویسنده"],
    PREVIEW: ["چاپ…", "بزرگ‌تر", "کوچک‌تر", "هم‌عرض پنجره"],
}
# Other dialogs (the print dialog, the about box) are closed as a reader would: Escape, or the
# buttons that close them.
CLOSERS = ["Cancel", "&Cancel", "OK", "&OK", "انصراف", "توقف انتظار"]

WINDOW_ROLES = {"dialog", "alert", "file chooser", "frame"}


class Hang(Exception):
    pass


def on_alarm(*_):
    raise Hang()


def guarded(what, call):
    """Runs a bus call with a limit: a reader that does not answer hangs."""
    signal.alarm(HANG_LIMIT_S)
    try:
        return call()
    finally:
        signal.alarm(0)


def memory_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def windows(app):
    """The reader's top-level windows that show: (role, name) each."""
    shown = []
    for window in app:
        try:
            if window is None or not window.getState().contains(pyatspi.STATE_SHOWING):
                continue
            if window.getRoleName() in WINDOW_ROLES:
                shown.append((window.getRoleName(), window.name, window))
        except Exception:
            continue
    return shown


def twice(shown):
    """A window open twice: two message boxes at once, or two dialogs of one title."""
    kinds = collections.Counter((role, name) for role, name, _ in shown if role != "frame")
    alerts = sum(1 for role, _, _ in shown if role == "alert")
    doubled = [kind for kind, n in kinds.items() if n > 1]
    if alerts > 1:
        doubled.append(("alert", "%d message boxes" % alerts))
    return doubled


class Driver:
    def __init__(self, app, display, rng):
        self.app = app
        self.display = display
        self.rng = rng
        self.kinds = collections.Counter()
        self.cache = {}
        main = wait_for("the main window", lambda: next(
            (w for r, n, w in windows(app) if r == "frame"), None), limit=60)
        self.main = main

    def control(self, root, name, roles):
        key = (id(root), name)
        hit = self.cache.get(key)
        try:
            if hit is not None and hit.getState().contains(pyatspi.STATE_SHOWING):
                return hit
        except Exception:
            pass
        hit = find(root, name, roles)
        if hit is not None:
            self.cache[key] = hit
        return hit

    def press(self, root, name, kind):
        button = self.control(root, name, BUTTON)
        if button is None:
            return False
        names = action_names(button)
        if not names:
            return False
        self.kinds[kind] += 1
        button.queryAction().doAction(0)
        return True

    def ribbon(self, kind="ribbon press"):
        return self.press(self.main, self.rng.choice(RIBBON), kind)

    def double(self):
        name = self.rng.choice(["حذف موارد يافته شده", "علامت زدن در تمام متن", "چاپ متن",
                                "درباره", "جستجوی پیشرفته"])
        if self.press(self.main, name, "two presses back to back"):
            self.press(self.main, name, "two presses back to back")

    def catalogue_row(self):
        tree = self.control(self.main, TREE, {"tree", "tree table"})
        if tree is None or tree.childCount == 0:
            return
        row = tree[self.rng.randrange(tree.childCount)]
        if row is not None and (do_action(row, "Toggle") or do_action(row, "Press")):
            self.kinds["catalogue row"] += 1

    def combo_choice(self):
        combo = self.control(self.main, self.rng.choice(COMBOS), {"combo box"})
        if combo is None or not combo.getState().contains(pyatspi.STATE_SENSITIVE):
            return
        if self.rng.random() < 0.5:
            do_action(combo, "ShowMenu")
            self.kinds["combo show menu"] += 1
        items = next((c for c in combo if c.getRoleName() == "list"), None)
        if items is None or items.childCount == 0:
            return
        item = items[self.rng.randrange(items.childCount)]
        if item is not None and do_action(item, "Toggle"):
            self.kinds["combo choice"] += 1
        # A screen reader reads the state of what it has just used.
        combo.getState()

    def size_text(self):
        combo = self.control(self.main, "اندازه قلم", {"combo box"})
        edit = next((c for c in combo if c.getRoleName() in {"text", "entry"}), None) \
            if combo is not None else None
        if edit is None or not edit.getState().contains(pyatspi.STATE_EDITABLE):
            return
        edit.queryEditableText().setTextContents(self.rng.choice(SIZES))
        self.kinds["size typed"] += 1

    def find_term(self):
        edit = self.control(self.main, FIND_EDIT, {"text", "entry"})
        if edit is None or not edit.getState().contains(pyatspi.STATE_EDITABLE):
            return
        edit.queryEditableText().setTextContents(self.rng.choice(TERMS))
        self.kinds["find term with Enter"] += 1
        if self.rng.random() < 0.7:
            edit.queryComponent().grabFocus()
            keys(self.display, "Return")

    def loose_key(self):
        keys(self.display, self.rng.choice(LOOSE_KEYS))
        self.kinds["loose key"] += 1

    def bus_then_key(self):
        if self.ribbon("bus press then a key"):
            keys(self.display, self.rng.choice(["Return", "Escape", "space", "Tab"]))

    def in_search_dialog(self, dialog):
        roll = self.rng.random()
        if roll < 0.2:
            edit = self.control(dialog, "عبارت مورد جستجو", {"text", "entry"})
            if edit is not None:
                edit.queryEditableText().setTextContents(self.rng.choice(TERMS + [""]))
                self.kinds["search term"] += 1
        elif roll < 0.35:
            grid = self.control(dialog, "نتیجه جستجو", {"table"})
            if grid is not None and grid.queryTable().nRows > 0:
                table = grid.queryTable()
                cell = table.getAccessibleAt(self.rng.randrange(table.nRows), 1)
                if cell is not None and do_action(cell, "Toggle"):
                    self.kinds["grid row"] += 1
        else:
            self.press(dialog, self.rng.choice(DIALOG_BUTTONS[SEARCH_DIALOG]),
                       "search dialog button")

    def in_modal(self, role, name, window):
        if name == SEARCH_DIALOG:
            self.in_search_dialog(window)
        elif name == PREVIEW:
            if self.rng.random() < 0.3:
                keys(self.display, "Escape")
                self.kinds["Escape"] += 1
            else:
                self.press(window, self.rng.choice(DIALOG_BUTTONS[PREVIEW]), "preview button")
        else:
            for closer in CLOSERS:
                if self.press(window, closer, "modal's own button"):
                    return
            keys(self.display, "Escape")
            self.kinds["Escape"] += 1

    def step(self):
        shown = windows(self.app)
        modal = [(r, n, w) for r, n, w in shown if r != "frame"]
        if modal and self.rng.random() < 0.75:
            self.in_modal(*modal[-1])
            return
        roll = self.rng.random()
        if roll < 0.25:
            self.ribbon()
        elif roll < 0.35:
            self.double()
        elif roll < 0.55:
            self.catalogue_row()
        elif roll < 0.65:
            self.combo_choice()
        elif roll < 0.72:
            self.size_text()
        elif roll < 0.82:
            self.find_term()
        elif roll < 0.92:
            self.loose_key()
        else:
            self.bus_then_key()


def run(reader, display, args, seed):
    rng = random.Random(seed)
    crashes = hangs = 0
    doubled = []
    app = reader_on_the_bus(reader)
    driver = Driver(app, display, rng)
    wait_for("the ribbon", lambda: find(driver.main, "درباره", BUTTON), limit=60)
    memory_start = memory_kb(reader.pid)
    started = time.monotonic()
    done = 0
    doubled_now = []
    for done in range(1, args.actions + 1):
        try:
            guarded("action", driver.step)
            time.sleep(PAUSE_S)
            guarded("answer", lambda: app.name)
            found = twice(guarded("windows", lambda: windows(app)))
        except Hang:
            hangs += 1
            print("action %d: the reader did not answer within %d s" % (done, HANG_LIMIT_S))
            break
        except Exception as error:  # a window closing under a call: not the reader's fault
            if reader.poll() is None:
                continue
            found = []
            print("action %d: %s" % (done, error))
        if reader.poll() is not None:
            crashes += 1
            print("action %d: the reader ended with %s" % (done, reader.returncode))
            break
        # One window open twice counts once, however many actions it stays.
        if found and found != doubled_now:
            doubled.append((done, found))
            print("action %d: open twice: %s" % (done, found), flush=True)
        doubled_now = found
    memory_end = memory_kb(reader.pid) if reader.poll() is None else 0
    print("actions: %d in %.0f s" % (done, time.monotonic() - started))
    for kind, n in sorted(driver.kinds.items(), key=lambda kv: -kv[1]):
        print("  %-28s %d" % (kind, n))
    print("crashes: %d, hangs: %d, windows open twice: %d" % (crashes, hangs, len(doubled)))
    print("memory (VmRSS): %d MB at the start, %d MB at the end" %
          (memory_start // 1024, memory_end // 1024))
    print("seed:", seed)
    if crashes or hangs or doubled:
        print("FAIL")
        return 1
    print("PASS")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--seed", type=int, default=os.environ.get("KAVRESH_RANDOM_SEED"))
    parser.add_argument("--actions", type=int, default=300)
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 31)
    print("seed:", seed, "(replay with --seed %d)" % seed, flush=True)
    signal.signal(signal.SIGALRM, on_alarm)
    return run_with_reader(args.program, lambda reader, display: run(reader, display, args, seed))


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the reader over the accessibility bus, as a screen reader would: finds the ribbon's
buttons by name, opens the search dialog, searches, views a hit and reads the count message.
Then opens the long article LONG (its source file) through a search for LONG_TERM and reads its
text over the bus as the page is scrolled, its marks walked with F3 and cleared: each time it
must be the article's text as the page lays it out whole.

Run inside a private session bus (dbus-run-session); starts its own X server, a window manager
(for the keys) and the reader, and stops them whatever happens.
Usage: drive_over_bus.py PROGRAM TERM LONG LONG_TERM
"""
import re
import signal
import sys
import time

import pyatspi

from bus_session import (BUTTON, LEAVES, Failure, action_names, application, find, find_labelled,
                         find_text, keys, reader_on_the_bus, run_with_reader, wait_for, walk)
from text_queries import ask_every_text_query

TOTAL_LIMIT_S = 200

ADVANCED_SEARCH = "جستجوی پیشرفته"
HIGHLIGHT_ALL = "علامت زدن در تمام متن"
TERM_EDIT = "عبارت مورد جستجو"
SEARCH = "جستجو"
VIEW = "مشاهده"
COUNT_PREFIX = "تعداد موارد يافته شده: "
PREVIEW = "پیش‌نمایش چاپ"
OK = ["تأیید", "&تأیید", "OK", "&OK"]
CANCEL = ["لغو", "&لغو", "انصراف", "&انصراف", "Cancel", "&Cancel"]


def find_role(root, roles):
    return walk(root, lambda a: a.getRoleName() in roles,
                leaves=LEAVES - {"document web", "document frame"})


def press(accessible):
    """Runs the first action, as a screen reader's "activate" does, after checking that it is
    the press; answers how long the bus call took."""
    names = action_names(accessible)
    if not names or names[0].lower() != "press":
        raise Failure("the first action of %r is not press (%s)" % (accessible.name, names))
    started = time.monotonic()
    accessible.queryAction().doAction(0)
    return time.monotonic() - started


def told_entry(combo):
    """What a screen reader tells as a combo box's entry: the items selected in its list."""
    items = next((child for child in combo if child.getRoleName() == "list"), None)
    if items is None:
        raise Failure("the combo box %r has no list" % combo.name)
    return [item.name for item in items
            if item is not None and item.getState().contains(pyatspi.STATE_SELECTED)]


def open_hit(app, term):
    """Searches the archive for term, views the first hit and closes the count message."""
    press(wait_for("button named " + ADVANCED_SEARCH, lambda: find(app, ADVANCED_SEARCH, BUTTON)))
    edit = wait_for("search dialog's term edit", lambda: find(app, TERM_EDIT, {"text", "entry"}))
    edit.queryEditableText().setTextContents(term)
    press(wait_for("button " + SEARCH, lambda: find(app, SEARCH, BUTTON)))
    wait_for("hits in the grid",
             lambda: next((g for g in [find(app, "نتیجه جستجو", {"table"})]
                           if g is not None and g.queryTable().nRows > 0), None))
    press(wait_for("button " + VIEW, lambda: find(app, VIEW, BUTTON)))
    message = wait_for("the count message", lambda: find_text(app, COUNT_PREFIX))
    press(wait_for("the message's OK button",
                   lambda: find(app, "تأیید", BUTTON)))
    wait_for("the message to close", lambda: find_text(app, COUNT_PREFIX) is None or None)
    return message.name


def spoken(node):
    """The text of a page element as a screen reader reads it: the names of its leaves, the
    text runs and the line breaks, in order."""
    if node.childCount == 0:
        return node.name
    return "".join(spoken(child) for child in node)


def laid_out_whole(source):
    """The text of an article stored with Windows line endings as the page lays it out whole:
    each line with its runs of white space collapsed, ended by its line break."""
    with open(source, "rb") as f:
        text = f.read().decode("utf-8").split("\r\n\r\n", 1)[1]
    return "\n".join(re.sub(r"[ \t\n]+", " ", line).strip() for line in text.split("\r\n"))


def article_text(app):
    page = find_role(app, {"document web"})  # the page engine's own document
    body = page[0]  # MainBody: title, author, text
    return spoken(body[body.childCount - 1])


def read_long_article(app, display, source, term):
    """The long article's text over the bus equals its text laid out whole, wherever the page
    stands and whatever the find has done to it."""
    print("long article:", open_hit(app, term).replace("\n", " ").strip())
    want = laid_out_whole(source)
    steps = (("marked", ()), ("F3 twice", ("F3", "F3")), ("scrolled to the end", ("End",)),
             ("cleared", None), ("scrolled to the top", ("Home",)))
    for label, keys_pressed in steps:
        if keys_pressed is None:
            press(find(app, "حذف موارد يافته شده", BUTTON))
        elif keys_pressed:
            keys(display, *keys_pressed)
        # The page lays out the parts that come into view after a frame or two.
        time.sleep(1.5)
        got = wait_for("the article's text", lambda: article_text(app))
        print("%s: %d characters over the bus, %d laid out whole" % (label, len(got), len(want)))
        document = find_role(app, {"document frame"})
        read = document.queryText().getText(0, -1) if document is not None else ""
        if not read.endswith(want):
            raise Failure("%s, the page document's text does not end with the article's text "
                          "(%d characters)" % (label, len(read)))
        if got != want:
            at = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b),
                      min(len(got), len(want)))
            raise Failure("%s, the text over the bus differs at %d: %r, laid out whole %r" %
                          (label, at, got[max(0, at - 20):at + 20], want[max(0, at - 20):at + 20]))


def drive(reader, term):
    app = reader_on_the_bus(reader)
    advanced = wait_for("button named " + ADVANCED_SEARCH,
                        lambda: find(app, ADVANCED_SEARCH, BUTTON), limit=60)
    # Every ribbon command is there by name.
    for name in (HIGHLIGHT_ALL, "حذف موارد يافته شده", "چاپ متن", "ارسال به ورد", "درباره",
                 "نمايش صفحه", "پررنگ"):
        if find(app, name, BUTTON) is None:
            raise Failure("no button named " + name)
    # From the first show, each combo box tells its entry, and its first action opens its list.
    for name, entry in (("قالب منو", "Office 2010 Blue"), ("اندازه قلم", "18")):
        combo = find_labelled(app, name, {"combo box"}) or find(app, name, {"combo box"})
        if combo is None:
            raise Failure("no combo box named " + name)
        print("%s tells %s; actions %s" % (name, told_entry(combo), action_names(combo)))
        if told_entry(combo) != [entry]:
            raise Failure("the combo box %s tells %s, not %s" % (name, told_entry(combo), entry))
    skins = find_labelled(app, "قالب منو", {"combo box"})
    if skins.name != "Office 2010 Blue":
        raise Failure("the skin list is named %r, not by its entry" % skins.name)
    if action_names(skins)[:1] != ["ShowMenu"]:
        raise Failure("the first action of the skin list is %s" % action_names(skins)[:1])

    took = press(advanced)
    print("press of %s returned in %.3f s" % (ADVANCED_SEARCH, took))
    if took > 2.0:
        raise Failure("the press of %s took %.1f s: it waited for the dialog" % (ADVANCED_SEARCH, took))
    edit = wait_for("search dialog's term edit", lambda: find(app, TERM_EDIT, {"text", "entry"}))
    edit.queryEditableText().setTextContents(term)
    press(wait_for("button " + SEARCH, lambda: find(app, SEARCH, BUTTON)))
    grid = wait_for("hits in the grid",
                    lambda: next((g for g in [find(app, "نتیجه جستجو", {"table"})]
                                  if g is not None and g.queryTable().nRows > 0), None))
    print("hits:", grid.queryTable().nRows)
    press(wait_for("button " + VIEW, lambda: find(app, VIEW, BUTTON)))
    message = wait_for("the count message", lambda: find_text(app, COUNT_PREFIX))
    print("message:", message.name.replace("\n", " ").replace("\r", ""))
    count = message.name[len(COUNT_PREFIX):].split()[0]
    if not count.isdigit() or int(count) < 1:
        raise Failure("the count message says no marks: %r" % message.name)
    ok = wait_for("the message's OK button",
                  lambda: find(app, "تأیید", BUTTON))
    press(ok)
    wait_for("the message to close", lambda: find_text(app, COUNT_PREFIX) is None or None)
    # With the article shown, the font group's toggle buttons toggle first.
    bold = find(app, "پررنگ", BUTTON)
    print("actions of پررنگ:", action_names(bold))
    if action_names(bold)[:2] != ["Toggle", "Press"] or "SetFocus" not in action_names(bold):
        raise Failure("the actions of پررنگ are %s" % action_names(bold))
    # The article itself is readable: its heading is on the bus.
    heading = wait_for("the article's heading",
                       lambda: find_role(find_role(app, {"document web"}), {"heading"}))
    title = "".join(child.name for child in heading) or heading.name
    print("heading:", title)
    if not title.strip():
        raise Failure("the article's heading has no text on the bus")


def alerts(app):
    return [w for w in app if w is not None and w.getRoleName() == "alert" and
            w.getState().contains(pyatspi.STATE_SHOWING)]


def dialogs(app, name):
    return [w for w in app if w is not None and w.getRoleName() == "dialog" and w.name == name
            and w.getState().contains(pyatspi.STATE_SHOWING)]


def gone(window):
    try:
        return not window.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return True


def one_at_a_time(what, count, limit=1.0):
    """The window stays alone a while: the command held behind it has not opened another."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if count() != 1:
            raise Failure("%d windows %s at once" % (count(), what))
        time.sleep(0.1)


def close_with(window, names):
    for name in names:
        button = find(window, name, BUTTON)
        if button is not None:
            press(button)
            return
    raise Failure("no button %s in %r" % (" or ".join(names), window.name))


def one_window_per_command(app, display):
    """Two presses back to back open their windows one after the other: two clears with the
    size "18,5" (each fails to apply it) give one error box, then the second once the first is
    closed; two presses on the preview's print give one print dialog, then the second."""
    size = find(app, "اندازه قلم", {"combo box"})
    edit = next(c for c in size if c.getRoleName() in {"text", "entry"})
    edit.queryEditableText().setTextContents("18,5")
    close_with(wait_for("the size's error", lambda: (alerts(app) or [None])[0]), OK)
    wait_for("no message box", lambda: not alerts(app))
    clear = find(app, "حذف موارد يافته شده", BUTTON)
    press(clear)
    press(clear)
    for turn in ("first", "second"):
        box = wait_for("the %s error box" % turn, lambda: (alerts(app) or [None])[0])
        one_at_a_time("message boxes", lambda: len(alerts(app)))
        close_with(box, OK)
        wait_for("the %s error box to close" % turn, lambda: gone(box))
    time.sleep(1)
    if alerts(app):
        raise Failure("a third error box for two presses")
    edit.queryEditableText().setTextContents("18")
    print("two clears with the size 18,5: one error box, then the second")

    press(find(app, "چاپ متن", BUTTON))
    preview = wait_for("the print preview", lambda: (dialogs(app, PREVIEW) or [None])[0])
    wait_for("the whole preview", lambda: find_text(preview, "صفحهٔ "))
    print_button = wait_for("the preview's print", lambda: find(preview, "چاپ…", BUTTON))
    press(print_button)
    press(print_button)
    for turn in ("first", "second"):
        dialog = wait_for("the %s print dialog" % turn, lambda: (dialogs(app, "چاپ") or [None])[0])
        one_at_a_time("print dialogs", lambda: len(dialogs(app, "چاپ")))
        close_with(dialog, CANCEL)
        wait_for("the %s print dialog to close" % turn, lambda: gone(dialog))
    time.sleep(1)
    if dialogs(app, "چاپ"):
        raise Failure("a third print dialog for two presses")
    keys(display, "Escape")
    wait_for("the preview to close", lambda: not dialogs(app, PREVIEW) or None)
    print("two prints in the preview: one print dialog, then the second")


def main():
    program, term, long_source, long_term = sys.argv[1:5]
    def time_is_up(*_):
        raise Failure("time is up after %d s" % TOTAL_LIMIT_S)

    def body(reader, display):
        drive(reader, term)
        # A find edit holding two words, with the article and the count message shown: the
        # word at the end of a text is what froze the program.
        app = application(reader.pid)
        find(app, "عبارت", {"text", "entry"}).queryEditableText().setTextContents("abc def")
        print(ask_every_text_query(app))
        one_window_per_command(application(reader.pid), display)
        read_long_article(application(reader.pid), display, long_source, long_term)
        print("PASS")
        return 0

    signal.signal(signal.SIGALRM, time_is_up)
    signal.alarm(TOTAL_LIMIT_S)
    return run_with_reader(program, body)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A blind reader's session with the Orca screen reader, checked by what Orca says: the ribbon
and the skin list with its entry, the catalogue (an issue's place, opened and closed, an
article's place in its issue), the details strip's fields whole, the article read line by
line and with say all, the find's message, F3 from mark to mark, the archive search dialog.
Orca speaks Persian (its voice set to "fa") and nothing it is asked may freeze the reader.

Run inside a private session bus (dbus-run-session); starts its own X server, window manager,
accessibility bus, speech server, Orca and reader in a scratch folder, and stops them all.
Prints what Orca said at each step (the transcript).
Usage: hear_with_orca.py PROGRAM
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from screen_reader import ScreenReader
import pyatspi

from bus_session import Failure, application, find, start_x_server, stop, wait_for

TOTAL_LIMIT_S = 420
START_SPEECH_LIMIT_S = 40
FIND_TERM = "کاورش"


class StartFailure(Failure):
    """Orca never spoke the reader's window: the session is tried once more from the start."""


class Session:
    def __init__(self, reader_pid, display, screen_reader):
        self.pid = reader_pid
        self.display = display
        self.orca = screen_reader
        self.transcript = []

    def press(self, *names, settle=1.5):
        """Presses keys one after the other; answers what Orca said after them."""
        for name in names:
            subprocess.run(["xdotool", "key", "--delay", "120", name],
                           env=dict(os.environ, DISPLAY=self.display), check=True, timeout=30)
            time.sleep(0.2)
        said = [re.sub(r"\s*\n\s*", "\n", u).strip() for u in self.orca.new_speech(settle=settle)]
        said = [u for u in said if u]
        self.transcript.append((" ".join(names), said))
        print("%-22s %s" % (" ".join(names), " | ".join(u.replace("\n", " ⏎ ") for u in said)),
              flush=True)
        return said

    def expect(self, said, *pieces, where=""):
        """Each piece was said; a slow Orca is given a few more seconds to say it."""
        deadline = time.monotonic() + 8
        while True:
            heard = " | ".join(said)
            missing = [piece for piece in pieces if piece not in heard]
            if not missing:
                return
            if time.monotonic() > deadline:
                raise Failure("%s: Orca did not say %r; it said %r" % (where, missing[0], heard))
            more = [re.sub(r"\s*\n\s*", "\n", u).strip() for u in
                    self.orca.new_speech(settle=1.0, limit=3)]
            said.extend(u for u in more if u)


def tab_to(session, predicate, what, limit=14):
    """Tabs until Orca says something that fits; answers it."""
    for _ in range(limit):
        said = session.press("Tab")
        if predicate(said):
            return said
    raise Failure("Tab never reached " + what)


def page_text(app):
    """The page document's text, as the reader tells it over the bus."""
    def document(root, depth=0):
        if root is None or depth > 30:
            return None
        if root.getRoleName() == "document frame":
            return root
        for child in root:
            hit = document(child, depth + 1)
            if hit is not None:
                return hit
        return None
    doc = document(app)
    return doc.queryText().getText(0, -1) if doc is not None else ""


def windows(app, display):
    """The reader's windows as the bus tells them, and the window the X server has active."""
    told = []
    try:
        for window in app:
            states = window.getState()
            told.append("%s %r: %s" % (window.getRoleName(), window.name, " ".join(
                pyatspi.stateToString(state) for state in states.getStates())))
    except Exception as error:  # a reader gone or not answering is told as such
        told.append("the bus did not tell the reader's windows: %s" % error)
    active = subprocess.run(["xdotool", "getactivewindow", "getwindowname"], capture_output=True,
                            text=True, timeout=10, env=dict(os.environ, DISPLAY=display))
    told.append("active on the X server: %s" % (active.stdout.strip() or active.stderr.strip()))
    return "\n  ".join(told)


def window_spoken(orca):
    return any("tree" in u for u in orca.utterances(orca.log()))


def hear_the_start(session, app):
    """Orca speaks the reader's window and its catalogue when the window comes up. If it stays
    silent, how things stand is printed, and the window is activated again, as a user would
    switch to it; a second silence fails the start."""
    orca = session.orca
    try:
        wait_for("Orca to speak the reader's window", lambda: window_spoken(orca),
                 limit=START_SPEECH_LIMIT_S)
        return
    except Failure:
        pass
    print("NOTE: Orca said nothing of the reader's window within %d s.\n  %s\n%s" % (
        START_SPEECH_LIMIT_S, windows(app, session.display), orca.diagnosis()), flush=True)
    for window in subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(session.pid)],
                                 capture_output=True, text=True, timeout=10,
                                 env=dict(os.environ, DISPLAY=session.display)).stdout.split():
        subprocess.run(["xdotool", "windowactivate", window], timeout=10, capture_output=True,
                       env=dict(os.environ, DISPLAY=session.display))
    try:
        wait_for("Orca to speak the reader's window once it was activated again",
                 lambda: window_spoken(orca), limit=30)
    except Failure as failure:
        raise StartFailure("%s\n  %s\n%s" % (failure, windows(app, session.display),
                                             orca.diagnosis()))


def hear(session):
    orca = session.orca
    app = wait_for("reader on the bus", lambda: application(session.pid), limit=90)
    hear_the_start(session, app)
    print("start: ", " | ".join(orca.new_speech()))

    # The ribbon, right to left; the skin list says its label and its entry.
    ribbon = []
    said = tab_to(session, lambda s: ribbon.append(s) or any("tree" in u for u in s),
                  "the catalogue")
    heard = " | ".join(" | ".join(s) for s in ribbon)
    session.expect([heard], "جستجوی پیشرفته push button", "قالب منو", "Office 2010 Blue",
                   where="the ribbon")

    # The catalogue: the newest issue is open; an article tells its place in its issue.
    said = session.press("Down")
    session.expect(said, "سطح ۲، ۱ از ", where="an article of the catalogue")
    said = session.press("Up")
    session.expect(said, "سطح ۱، ", "expanded", where="an issue of the catalogue")
    session.expect(session.press("Right"), "بسته شد", where="closing an issue")
    session.expect(session.press("Left"), "باز شد", where="opening an issue")
    said = session.press("Down")
    title = said[0].split(" - ")[0].rstrip(".") if said else ""
    if not title:
        raise Failure("the first article of the issue said nothing")

    # The details strip: every field whole.
    fields = [session.press("Tab") for _ in range(4)]
    session.expect([" ".join(" | ".join(f) for f in fields)], title + " selected",
                   where="the details strip")
    # The article: named by its title, read by lines from the caret, then all of it.
    said = session.press("Tab")
    session.expect(said, title, "document frame", where="the page")
    text = page_text(app)
    lines = [line.strip() for line in text.split("\n") if line.strip()]
    heard_lines = []
    for _ in range(10):
        said = session.press("Down", settle=1.0)
        heard_lines += said
    for line in lines[1:6]:
        session.expect(heard_lines, line[:60], where="reading the article by lines")
    session.expect(session.press("ctrl+Home"), lines[0], where="the article's start")
    said = session.press("KP_Add", settle=3.0)
    for line in lines[:8]:
        session.expect(said, line.split(". ")[0][:40], where="say all")
    session.press("ctrl+Home")

    # Find in the article: the count message, then the marks, each with its line.
    session.press("ctrl+f")
    find(app, "عبارت", {"text", "entry"}).queryEditableText().setTextContents(FIND_TERM)
    said = session.press("Return", settle=2.0)
    session.expect(said, "تعداد موارد يافته شده", where="the find's message")
    count = int(re.search(r"تعداد موارد يافته شده: (\d+)", " ".join(said)).group(1))
    session.press("Return")
    marks = [session.press("F3") for _ in range(2)]
    session.expect(marks[1], "۲ از %s:" % "".join("۰۱۲۳۴۵۶۷۸۹"[int(d)] for d in str(count)),
                   FIND_TERM, where="the second F3")

    # The archive search dialog, from the ribbon.
    said = tab_to(session, lambda s: any("جستجوی پیشرفته push button" in u for u in s),
                  "the archive search button")
    said = session.press("space", settle=2.0)
    session.expect(said, "عبارت مورد جستجو", where="the archive search dialog")
    session.press("Escape")

    # Orca spoke Persian throughout, and the reader answers still.
    if "fa" not in orca.languages() and "language fa" not in orca.log():
        raise Failure("Orca did not speak Persian (%s)" % orca.languages())
    wait_for("the reader to answer", lambda: application(session.pid).name is not None, limit=10)


def a11y_bus_answers():
    """The session bus's accessibility bus answers with its address (it is started if need be)."""
    return subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                           "/org/a11y/bus", "org.a11y.Bus.GetAddress"], capture_output=True,
                          timeout=10).returncode == 0


def tail(path, lines=30):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return "\n  ".join(f.read().splitlines()[-lines:]) or "(nothing)"
    except FileNotFoundError:
        return "(no file)"


def session(program):
    """One session from a new X server to the reader's last answer: 0 when Orca said all it
    should, 1 when not; raises StartFailure when Orca never spoke the reader's window."""
    scratch = tempfile.mkdtemp(prefix="kavresh-orca-")
    server, display = start_x_server()
    processes = []
    orca = None
    reader_log = os.path.join(scratch, "reader.log")
    try:
        env = dict(os.environ, DISPLAY=display)
        processes.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL))
        # One accessibility bus for everyone, started by the session bus when first asked for.
        # A launcher of our own raced the one the session bus starts for the first client that
        # asks (this script's own pyatspi among them): both listen on the same socket path, and
        # Orca and the reader could end up on two different buses.
        wait_for("accessibility bus", a11y_bus_answers)
        orca = ScreenReader(scratch, display, "fa")
        orca.start()
        wait_for("Orca to start", lambda: "Screen reader on" in orca.log(), limit=60)
        reader_env = dict(orca.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        with open(reader_log, "w") as log:
            processes.append(subprocess.Popen([program], env=reader_env, stdout=log, stderr=log))
        hear(Session(processes[-1].pid, display, orca))
        print("PASS")
        return 0
    except Failure as failure:
        if not isinstance(failure, StartFailure):
            print("FAIL:", failure)
        print("What the reader wrote:\n ", tail(reader_log))
        if orca is not None:
            print("Orca's log is in", orca.log_path)
            scratch = None  # kept for a look
        raise
    finally:
        if orca is not None:
            orca.stop()
        stop(*reversed(processes), server)
        if scratch:
            shutil.rmtree(scratch, ignore_errors=True)


def main():
    program = sys.argv[1]

    def time_is_up(*_):
        raise Failure("time is up after %d s" % TOTAL_LIMIT_S)

    signal.signal(signal.SIGALRM, time_is_up)
    signal.alarm(TOTAL_LIMIT_S)
    try:
        for attempt in (1, 2):
            try:
                return session(program)
            except StartFailure as failure:
                print("FAIL:" if attempt == 2 else "NOTE: once more from the start:", failure,
                      flush=True)
        return 1
    except Failure:
        return 1
    finally:
        signal.alarm(0)


if __name__ == "__main__":
    sys.exit(main())

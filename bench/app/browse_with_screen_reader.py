#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The reader's memory while a screen reader follows it: browses the catalogue with the keys
for hundreds of selections while a client on the accessibility bus listens to the reader's
events, as a screen reader does, and reads each article's page over the bus. Prints the main
process's anonymous memory (and its resident size) every STEP selections.

Run inside a private session bus; starts its own X server, window manager and reader:

    dbus-run-session -- /usr/bin/python3 bench/app/browse_with_screen_reader.py \
        PROGRAM [SELECTIONS] [--no-client | --no-accessibility]

PROGRAM is build/program/kavresh, or a wrapper of the same name that starts it (a heap
profiler, say). --no-client browses the same way with nobody on the bus listening or reading,
--no-accessibility with the reader's accessibility off, for comparison.
"""
import os
import platform
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "bus"))
import drive_over_bus as bus  # noqa: E402  (its X server and bus searches)

import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

STEP = 50
# The browsing repeats itself every 100 selections (the samples show it): samples that far apart
# find the same article shown, and the first round warms the page engine's caches.
WARM_UP = 100
SETTLE_S = 0.25  # after each key, for the page and the events it sends
SAMPLE_AFTER_S = 2.0  # still before each sample, so that it finds the reader at rest
CATALOGUE = "فهرست مجله‌ها و مقاله‌ها"

# What a screen reader listens to while a reader moves through a window.
EVENTS = ("focus:", "object:state-changed", "object:children-changed",
          "object:property-change", "object:text-changed", "object:text-caret-moved",
          "object:active-descendant-changed", "object:selection-changed",
          "object:visible-data-changed", "window:activate", "document:load-complete")


def memory_kb(pid):
    """Anonymous memory and resident size of one process, kB."""
    fields = {}
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[1].isdigit():
                fields[parts[0].rstrip(":")] = int(parts[1])
    return fields.get("Anonymous", 0), fields.get("Rss", 0)


class Listener:
    """Reads what each event names, as a screen reader reads the source of an event."""

    def __init__(self):
        self.events = 0
        self.characters = 0
        pyatspi.Registry.registerEventListener(self.heard, *EVENTS)

    def heard(self, event):
        self.events += 1
        try:
            source = event.source
            self.characters += len(source.name or "") + len(source.getRoleName())
        except Exception:  # the source may be gone already
            pass

    @staticmethod
    def pump(seconds):
        context = GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while context.iteration(False):
                pass
            time.sleep(0.01)


def read_page(app):
    """The shown article's text, read as a screen reader reads it; 0 while a cover shows."""
    try:
        return len(bus.article_text(app))
    except Exception:  # a cover instead of a page, or the page changing under us
        return 0


def keys(display, *names):
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(names),
                   env=dict(os.environ, DISPLAY=display), check=True)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    accessible = "--no-accessibility" not in sys.argv
    with_client = accessible and "--no-client" not in sys.argv
    program = args[0]
    selections = int(args[1]) if len(args) > 1 else 400
    server, display = bus.start_x_server()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
               QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox")
    if accessible:
        env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    window_manager = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=display),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    reader = subprocess.Popen([program], env=env)
    try:
        if accessible:
            # The process on the bus, which is the reader's own even when PROGRAM is a
            # wrapper (a heap profiler, say) that starts it.
            app = bus.wait_for("reader on the bus", lambda: bus.application(reader.pid) or next(
                (a for a in pyatspi.Registry.getDesktop(0)
                 if a is not None and a.name == os.path.basename(program)), None), limit=60)
            pid = app.get_process_id()
            tree = bus.wait_for("the catalogue",
                                lambda: bus.find(app, CATALOGUE, {"tree", "tree table"}), limit=60)
            tree.queryComponent().grabFocus()
        else:
            # Nothing on the bus to ask: a click on the catalogue's first row once the window
            # is up (maximized, the catalogue at its right edge).
            app, pid = None, reader.pid
            bus.wait_for("the reader's window", lambda: subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                env=dict(os.environ, DISPLAY=display), capture_output=True).stdout, limit=60)
            time.sleep(5)
            subprocess.run(["xdotool", "mousemove", "1500", "151", "click", "1"],
                           env=dict(os.environ, DISPLAY=display), check=True)
        time.sleep(1)
        listener = Listener() if with_client else None
        Listener.pump(2.0)
        print("machine: %s, %s cores; accessibility %s; client on the bus: %s" %
              (platform.processor() or platform.machine(), os.cpu_count(),
               "on" if accessible else "off",
               "listening and reading each page" if with_client else "none"))
        print("%10s %14s %10s %8s" % ("selections", "anonymous MB", "RSS MB", "events"))
        first = None
        warm = None  # after the first round
        done = 0
        read = 0
        while done <= selections:
            if done % STEP == 0:
                Listener.pump(SAMPLE_AFTER_S)
                anon, rss = memory_kb(pid)
                first = first if first is not None else anon
                if done == WARM_UP:
                    warm = anon
                print("%10d %14.1f %10.1f %8d" % (done, anon / 1024, rss / 1024,
                                                  listener.events if listener else 0), flush=True)
            if done == selections:
                break
            # In the right-to-left tree Left opens an issue (or enters an open one) and Down
            # goes on; Home starts again from the first issue before the end is reached.
            keys(display, "Left", "Down" if done % 20 != 19 else "Home")
            done += 1
            Listener.pump(SETTLE_S)
            if listener:
                read += read_page(app)
        anon, _ = memory_kb(pid)
        print("anonymous memory added over %d selections: %.1f MB (%.1f kB a selection); "
              "page characters read over the bus: %d" %
              (selections, (anon - first) / 1024, (anon - first) / max(1, selections), read))
        if warm is not None and selections >= 2 * WARM_UP and selections % WARM_UP == 0:
            print("after the first %d selections: %.1f MB over %d (%.1f kB a selection)" %
                  (WARM_UP, (anon - warm) / 1024, selections - WARM_UP,
                   (anon - warm) / (selections - WARM_UP)))
        return 0
    except bus.Failure as failure:
        print("FAIL:", failure)
        return 1
    finally:
        for process in (reader, window_manager, server):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()


if __name__ == "__main__":
    sys.exit(main())

# SPDX-License-Identifier: GPL-3.0-or-later
"""What the tests that drive the reader over the accessibility bus share: an X server of their
own with a window manager, the reader started on it, finding its controls by name and role,
pressing them and sending keys through the X server."""
import os
import signal
import subprocess
import time

import pyatspi

STEP_LIMIT_S = 30


class Failure(Exception):
    pass


def start_x_server():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        display = f.readline().strip()
    if not display:
        server.kill()
        raise Failure("the X server did not start")
    return server, ":" + display


def start_reader(program, display):
    """The window manager (for the keys and the focus) and the reader, on the display."""
    window_manager = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=display),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    return window_manager, subprocess.Popen([program], env=env)


def run_with_reader(program, body):
    """Starts an X server, a window manager and the reader, runs body(reader, display) and
    stops them whatever happens; answers the exit status body answers, 1 on a Failure."""
    server, display = start_x_server()
    window_manager = reader = None
    try:
        window_manager, reader = start_reader(program, display)
        return body(reader, display)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    finally:
        signal.alarm(0)
        stop(reader, window_manager, server)


def stop(*processes):
    for process in processes:
        if process is not None and process.poll() is None:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def wait_for(what, probe, limit=STEP_LIMIT_S):
    deadline = time.monotonic() + limit
    while True:
        try:
            found = probe()
        except Exception:  # the tree changes under us while windows open and close
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            raise Failure("no %s within %d s" % (what, limit))
        time.sleep(0.2)


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


# The reader comes up slowly on a busy machine (its page engine starts with it).
START_LIMIT_S = 90


def reader_on_the_bus(reader):
    """The reader's application on the bus, once it is there; says how the reader stands if it
    never comes."""
    try:
        return wait_for("reader on the bus", lambda: application(reader.pid), START_LIMIT_S)
    except Failure:
        if reader.poll() is not None:
            raise Failure("the reader ended with %s before it was on the bus" % reader.returncode)
        with open("/proc/%d/stat" % reader.pid) as f:
            ticks = sum(int(v) for v in f.read().rsplit(")", 1)[1].split()[11:13])
        raise Failure("the reader is not on the bus after %d s (%.1f s of processor time)" %
                      (START_LIMIT_S, ticks / os.sysconf("SC_CLK_TCK")))


# Lists of fonts and table rows are long and hold no controls: do not walk into them.
LEAVES = {"list", "combo box", "table", "tree", "tree table", "document web", "document frame"}
BUTTON = {"push button", "toggle button", "check box"}


def walk(root, match, leaves=LEAVES, depth=0):
    """The first accessible below root (itself included) that matches, not looking inside the
    leaves' roles."""
    if root is None or depth > 30:
        return None
    try:
        if match(root):
            return root
        if root.getRoleName() in leaves and depth > 0:
            return None
        for child in root:
            hit = walk(child, match, leaves, depth + 1)
            if hit is not None:
                return hit
    except Exception:
        return None
    return None


def find(root, name, roles):
    return walk(root, lambda a: a.name == name and a.getRoleName() in roles and
                a.getState().contains(pyatspi.STATE_SHOWING))


def find_text(root, prefix):
    return walk(root, lambda a: a.getRoleName() == "label" and a.name.startswith(prefix),
                leaves=set())


def action_names(accessible):
    action = accessible.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def do_action(accessible, name):
    """Runs the named action; answers whether the control had it."""
    names = action_names(accessible)
    if name not in names:
        return False
    accessible.queryAction().doAction(names.index(name))
    return True


def keys(display, *names):
    subprocess.run(["xdotool", "key"] + list(names), env=dict(os.environ, DISPLAY=display),
                   check=True, timeout=STEP_LIMIT_S)


def labelled_by(accessible):
    """The names of the labels that label an object (its labelled-by relation)."""
    names = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def find_labelled(root, label, roles):
    """The showing object of one of `roles` that a label reading `label` (its colon aside)
    labels: a combo box is named by its entry, its caption is its label."""
    return walk(root, lambda a: a.getRoleName() in roles and
                a.getState().contains(pyatspi.STATE_SHOWING) and
                any(name.strip().rstrip(":").strip() == label for name in labelled_by(a)))

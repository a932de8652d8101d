# SPDX-License-Identifier: GPL-3.0-or-later
"""What the tests that drive the reader over the accessibility bus share: an X server of their
own with a window manager, the reader started on it, finding its controls by name and role,
pressing them and sending keys through the X server."""
import os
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


# Lists of fonts and table rows are long and hold no controls: do not walk into them.
LEAVES = {"list", "combo box", "table", "tree", "tree table", "document web", "document frame"}
BUTTON = {"push button", "toggle button", "check box"}


def find(root, name, roles, depth=0):
    if root is None or depth > 30:
        return None
    try:
        if root.name == name and root.getRoleName() in roles and \
                root.getState().contains(pyatspi.STATE_SHOWING):
            return root
        if root.getRoleName() in LEAVES and depth > 0:
            return None
        for child in root:
            hit = find(child, name, roles, depth + 1)
            if hit is not None:
                return hit
    except Exception:
        return None
    return None


def find_text(root, prefix, depth=0):
    if root is None or depth > 30:
        return None
    try:
        if root.getRoleName() == "label" and root.name.startswith(prefix):
            return root
        for child in root:
            hit = find_text(child, prefix, depth + 1)
            if hit is not None:
                return hit
    except Exception:
        return None
    return None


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

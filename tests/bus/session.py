# SPDX-License-Identifier: GPL-3.0-or-later
"""What the tests over the accessibility bus share: their own X server, waiting with a limit,
and finding the reader's objects on the bus."""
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


def find_role(root, roles, depth=0):
    if root is None or depth > 30:
        return None
    try:
        if root.getRoleName() in roles:
            return root
        if root.getRoleName() in LEAVES - {"document web", "document frame"} and depth > 0:
            return None
        for child in root:
            hit = find_role(child, roles, depth + 1)
            if hit is not None:
                return hit
    except Exception:
        return None
    return None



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


def find_labelled(root, label, roles, depth=0):
    """The showing object of one of `roles` that a label reading `label` (its colon aside)
    labels."""
    if root is None or depth > 30:
        return None
    try:
        if root.getRoleName() in roles and root.getState().contains(pyatspi.STATE_SHOWING) and \
                any(name.strip().rstrip(":").strip() == label for name in labelled_by(root)):
            return root
        if root.getRoleName() in LEAVES and depth > 0:
            return None
        for child in root:
            hit = find_labelled(child, label, roles, depth + 1)
            if hit is not None:
                return hit
    except Exception:
        return None
    return None


def stop(*processes):
    for process in processes:
        if process is not None and process.poll() is None:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

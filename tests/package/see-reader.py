#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Looks at the running reader from outside, as a user would, and checks what it shows against
the archive's rows:
1. the catalogue, read over the accessibility bus: one node per issue that has articles, and
   under the newest issue, which opens expanded, one node per article ("title - author");
2. a click on the newest issue's first article: the details strip shows its title and author,
   and the page, found on the screen, is the template's paper colour with lines of text on it.

see-reader.py ROWS.jsonl SCREENSHOT.png
   (rows of Id, No1, Titr_Asli, Authr as kavresh-query prints them)
"""
import json
import subprocess
import sys
import time

import pyatspi

MAX_NODES = 20000  # a bound on the walk, far above the demo's few dozen nodes
DEADLINE_SECONDS = 90
PAPER = "#fbfaf7"  # the page template's background


def expected(rows_path):
    rows = [json.loads(line) for line in open(rows_path, encoding="utf-8") if line.strip()]
    issues = sorted({r["No1"] for r in rows if r["No1"] is not None})
    newest = issues[-1]
    issue_nodes = ["مجله شماره %d" % n for n in issues]
    newest_rows = [r for r in rows if r["No1"] == newest]
    article_nodes = ["%s - %s" % (r["Titr_Asli"] or "", r["Authr"] or "") for r in newest_rows]
    return issue_nodes, article_nodes, newest_rows[0]


def reader_nodes():
    """(role, name, text, node) of every node of the application named kavresh, or None."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or app.name != "kavresh":
            continue
        nodes, stack = [], [app]
        while stack and len(nodes) < MAX_NODES:
            node = stack.pop()
            try:
                role = node.getRole()
                text = ""
                if role == pyatspi.ROLE_TEXT:
                    t = node.queryText()
                    text = t.getText(0, min(t.characterCount, 1000))
                nodes.append((role, node.name, text, node))
                stack.extend(node.getChildAtIndex(j) for j in range(node.childCount))
            except Exception:  # a node that went away while walking
                continue
        return nodes
    return None


def reader_names():
    nodes = reader_nodes()
    if nodes is None:
        return None
    return [n for role, n, _, _ in nodes if role in (pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_TABLE_CELL)]


def extents(node):
    """On the screen; for a node that has no place of its own (the web document), its widget's."""
    for _ in range(5):
        try:
            e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            return e.x, e.y, e.width, e.height
        except NotImplementedError:
            node = node.parent
    raise RuntimeError("no place on the screen")


def fraction(shot, geometry, operations):
    """The mean (0..1) of the screenshot's region after ImageMagick's operations."""
    out = subprocess.run(
        ["convert", shot, "-crop", geometry, "+repage", *operations, "-format", "%[fx:mean]", "info:"],
        check=True, capture_output=True, text=True, timeout=60).stdout
    return float(out)


def see_article(row, shot):
    """Clicks the article's node and checks the details strip and the page."""
    node_text = "%s - %s" % (row["Titr_Asli"] or "", row["Authr"] or "")
    cell = next(node for role, name, _, node in reader_nodes()
                if role in (pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_TABLE_CELL) and name == node_text)
    x, y, w, h = extents(cell)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"],
                   check=True, timeout=30)
    wanted = {row["Titr_Asli"] or "", row["Authr"] or ""}
    deadline = time.monotonic() + DEADLINE_SECONDS
    while time.monotonic() < deadline:
        nodes = reader_nodes()
        texts = {text for role, _, text, _ in nodes if role == pyatspi.ROLE_TEXT}
        pages = [node for role, _, _, node in nodes if role == pyatspi.ROLE_DOCUMENT_WEB]
        if wanted <= texts and pages:
            x, y, w, h = extents(pages[0])
            # Inside the page, away from the scroll bar and the edges.
            geometry = "%dx%d+%d+%d" % (w * 8 // 10, h * 8 // 10, x + w // 10, y + h // 10)
            subprocess.run(["import", "-window", "root", shot], check=True, timeout=60)
            paper = fraction(shot, geometry, ["-fuzz", "1%", "-fill", "black", "+opaque", PAPER,
                                              "-fill", "white", "-opaque", PAPER])
            ink = 1 - fraction(shot, geometry, ["-colorspace", "gray", "-threshold", "50%"])
            if paper > 0.5 and ink > 0.01:
                print("article seen: details strip and page (paper %.2f, ink %.3f of %s)"
                      % (paper, ink, geometry))
                return 0
        time.sleep(1)
    print("the article was not shown: wanted %s in the details strip, and a page of the paper "
          "colour with text on it (screenshot: %s)" % (sorted(wanted), shot), file=sys.stderr)
    return 1


def main():
    issue_nodes, article_nodes, first_article = expected(sys.argv[1])
    deadline = time.monotonic() + DEADLINE_SECONDS
    names = None
    while time.monotonic() < deadline:
        names = reader_names()
        if names:
            # An issue node may carry the numbers merged into it ("… 2 و 3").
            issues_seen = [i for i in issue_nodes if any(n == i or n.startswith(i + " و ") for n in names)]
            articles_seen = [a for a in article_nodes if a in names]
            if len(issues_seen) == len(issue_nodes) and len(articles_seen) == len(article_nodes):
                print("catalogue seen: %d issue nodes, %d articles of the newest issue"
                      % (len(issue_nodes), len(article_nodes)))
                return see_article(first_article, sys.argv[2])
        time.sleep(1)
    if names is None:
        print("the reader never appeared on the accessibility bus", file=sys.stderr)
    else:
        print("tree items seen:", *names, sep="\n  ", file=sys.stderr)
        print("expected issues:", *issue_nodes, sep="\n  ", file=sys.stderr)
        print("expected articles:", *article_nodes, sep="\n  ", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())

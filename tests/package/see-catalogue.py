#!/usr/bin/python3
"""Reads the running reader's catalogue over the accessibility bus and checks it against the
archive's rows: one node per issue that has articles, and under the newest issue, which opens
expanded, one node per article ("title - author").

see-catalogue.py ROWS.jsonl   (rows of Id, No1, Titr_Asli, Authr as kavresh-query prints them)
"""
import json
import sys
import time

import pyatspi

MAX_NODES = 20000  # a bound on the walk, far above the demo's few dozen nodes
DEADLINE_SECONDS = 90


def expected(rows_path):
    rows = [json.loads(line) for line in open(rows_path, encoding="utf-8") if line.strip()]
    issues = sorted({r["No1"] for r in rows if r["No1"] is not None})
    newest = issues[-1]
    issue_nodes = ["مجله شماره %d" % n for n in issues]
    article_nodes = [
        "%s - %s" % (r["Titr_Asli"] or "", r["Authr"] or "") for r in rows if r["No1"] == newest
    ]
    return issue_nodes, article_nodes


def reader_names():
    """The names of the tree items of the application named kavresh, or None."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or app.name != "kavresh":
            continue
        names, stack, seen = [], [app], 0
        while stack and seen < MAX_NODES:
            node = stack.pop()
            seen += 1
            try:
                role = node.getRole()
                if role in (pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_TABLE_CELL):
                    names.append(node.name)
                stack.extend(node.getChildAtIndex(j) for j in range(node.childCount))
            except Exception:  # a node that went away while walking
                continue
        return names
    return None


def main():
    issue_nodes, article_nodes = expected(sys.argv[1])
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
                return 0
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

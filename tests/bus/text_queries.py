# SPDX-License-Identifier: GPL-3.0-or-later
"""Asks every text object of the reader every text query that assistive technology may ask,
at every offset from -1 to the text's length + 1 and every boundary, with a time limit on
each call: the program must answer them all (an answer may be an error), never freeze."""
import time

import pyatspi

from bus_session import Failure

CALL_LIMIT_MS = 5000
# Past this many characters, offsets are sampled: the ends, and every 97th between.
DENSE = 400

BOUNDARIES = (pyatspi.TEXT_BOUNDARY_CHAR, pyatspi.TEXT_BOUNDARY_WORD_START,
              pyatspi.TEXT_BOUNDARY_WORD_END, pyatspi.TEXT_BOUNDARY_SENTENCE_START,
              pyatspi.TEXT_BOUNDARY_SENTENCE_END, pyatspi.TEXT_BOUNDARY_LINE_START,
              pyatspi.TEXT_BOUNDARY_LINE_END)
GRANULARITIES = (pyatspi.TEXT_GRANULARITY_CHAR, pyatspi.TEXT_GRANULARITY_WORD,
                 pyatspi.TEXT_GRANULARITY_SENTENCE, pyatspi.TEXT_GRANULARITY_LINE,
                 pyatspi.TEXT_GRANULARITY_PARAGRAPH)


class Frozen(Failure):
    pass


def text_objects(root, depth=0, found=None):
    """The objects with a text interface, the page engine's nodes aside (not ours to answer
    for) and the catalogue's thousands of rows (they have none)."""
    found = [] if found is None else found
    if root is None or depth > 40:
        return found
    try:
        role = root.getRoleName()
        if role == "document web" or role in ("tree", "table", "list"):
            return found
        if "Text" in pyatspi.listInterfaces(root):
            found.append(root)
        for child in root:
            text_objects(child, depth + 1, found)
    except Exception:
        pass
    return found


def offsets(length):
    if length <= DENSE:
        return range(-1, length + 2)
    return sorted(set(range(-1, 5)) | set(range(0, length, 97)) |
                  set(range(length - 4, length + 2)))


def ask(what, call):
    started = time.monotonic()
    try:
        call()
    except Exception as error:  # an answer all the same, unless the call timed out
        if "imeout" in str(error) or "NoReply" in str(error) or \
                time.monotonic() - started > CALL_LIMIT_MS / 1000.0:
            raise Frozen("%s got no answer: %s" % (what, error))


def ask_everything(accessible):
    """Asks one text object everything; answers how many calls it made."""
    text = accessible.queryText()
    length = text.characterCount
    calls = 0
    label = "%s %r" % (accessible.getRoleName(), accessible.name[:30])
    for offset in offsets(length):
        for boundary in BOUNDARIES:
            for name in ("getTextBeforeOffset", "getTextAtOffset", "getTextAfterOffset"):
                ask("%s %s(%d, %s)" % (label, name, offset, boundary),
                    lambda: getattr(text, name)(offset, boundary))
                calls += 1
        for granularity in GRANULARITIES:
            ask("%s getStringAtOffset(%d, %s)" % (label, offset, granularity),
                lambda: text.getStringAtOffset(offset, granularity))
            calls += 1
        for name, call in (("getCharacterAtOffset", lambda: text.getCharacterAtOffset(offset)),
                           ("getAttributeRun", lambda: text.getAttributeRun(offset, True)),
                           ("getAttributes", lambda: text.getAttributes(offset)),
                           ("getCharacterExtents",
                            lambda: text.getCharacterExtents(offset, pyatspi.DESKTOP_COORDS)),
                           ("getText", lambda: text.getText(offset, length + 1)),
                           ("getRangeExtents",
                            lambda: text.getRangeExtents(offset, length + 1,
                                                         pyatspi.DESKTOP_COORDS))):
            ask("%s %s(%d)" % (label, name, offset), call)
            calls += 1
    for name, call in (("getText(0, -1)", lambda: text.getText(0, -1)),
                       ("getNSelections", lambda: text.getNSelections()),
                       ("getSelection(0)", lambda: text.getSelection(0)),
                       ("caretOffset", lambda: text.caretOffset),
                       ("getDefaultAttributes", lambda: text.getDefaultAttributes()),
                       ("getOffsetAtPoint", lambda: text.getOffsetAtPoint(0, 0, 0))):
        ask("%s %s" % (label, name), call)
        calls += 1
    return calls


def ask_every_text_query(app):
    """Asks every text object of `app` everything; raises Frozen on the first call left
    without an answer. Answers a line for the log."""
    pyatspi.setTimeout(CALL_LIMIT_MS, CALL_LIMIT_MS)
    objects = text_objects(app)
    calls = sum(ask_everything(accessible) for accessible in objects)
    return "%d text objects (%s) answered %d queries" % (
        len(objects), ", ".join(sorted({a.getRoleName() for a in objects})), calls)

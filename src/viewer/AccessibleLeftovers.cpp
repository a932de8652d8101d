// SPDX-License-Identifier: GPL-3.0-or-later

#include "viewer/AccessibleLeftovers.h"

#include <QAccessible>
#include <QObject>
#include <QVarLengthArray>

namespace viewer {

namespace {

bool isBare(const QObject* o)
{
    return o->metaObject() == &QObject::staticMetaObject;
}

// A node's object is left over once the accessibility cache no longer knows it; an object
// the cache does not know has no interface to make for a bare QObject either.
bool isLeftOver(QObject* o)
{
    return isBare(o) && !QAccessible::queryAccessibleInterface(o);
}

// True when `o` and everything below it are left over, for the caller to delete whole;
// otherwise deletes the subtrees below it that are, and answers false. The tree is as deep
// as the page's markup is nested, which the page engine bounds.
bool sweep(QObject* o, int& removed)
{
    QVarLengthArray<QObject*, 16> gone;
    bool allGone = true;
    for (QObject* child : o->children()) {
        if (isBare(child) && sweep(child, removed))
            gone.append(child);
        else
            allGone = false;
    }
    if (allGone && isLeftOver(o))
        return true;
    for (QObject* child : gone) {
        removed += 1 + int(child->findChildren<QObject*>().size());
        delete child;
    }
    return false;
}

} // namespace

int removeAccessibleLeftovers(QObject* view)
{
    int removed = 0;
    if (sweep(view, removed)) // a bare view: everything below it, not the view itself
        for (QObject* child : view->children()) {
            removed += 1 + int(child->findChildren<QObject*>().size());
            delete child;
        }
    return removed;
}

} // namespace viewer

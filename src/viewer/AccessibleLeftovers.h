// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QObject;

namespace viewer {

// While assistive technology is attached, the page engine gives every node of the page's
// accessibility tree a bare QObject, the child of its parent node's (the document's of the
// view), and never deletes it: when the node goes, only its accessible interface does. Every
// article shown leaves thousands behind, and they live as long as the view. This removes
// them: a bare QObject with no accessible interface, and nothing but such objects below it.
// Objects of nodes still in the page keep their interfaces and are kept, as is everything
// of another class. Answers how many objects went.
int removeAccessibleLeftovers(QObject* view);

} // namespace viewer

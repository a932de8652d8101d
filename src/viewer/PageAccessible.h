// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace viewer {

// Makes the page view a read-only document for assistive technology: named by the article's
// title, its text the page's shown text (viewer/PageReading.h) with a caret, the page engine's
// own nodes below it. A screen reader that treats the program as a desktop program (not as a
// browser) reads such a document line by line from the caret; without it, it had the page as
// a plain widget with nothing to read. The page engine tells the focus on its own document
// node, which has no text to read: that focus is told on the page view instead. Called by
// each page view once the engine's own view is made, so that it comes before the engine's.
void installPageAccessible();

} // namespace viewer

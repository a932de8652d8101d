// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QAccessibleInterface;
class QLineEdit;

namespace app {

// A line edit for assistive technology, in place of the toolkit's: the same name, value,
// states and editing, with text answers that take a bounded number of steps at every offset
// (the toolkit's looped for good on a word asked for at the end of the text) and attribute
// runs that cover the text, telling its language, where the toolkit's were empty (a screen
// reader builds what it says from those runs, and spoke every field without its last letter).
QAccessibleInterface* lineEditAccessible(QLineEdit* edit);

} // namespace app

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace app {

// Adds to the toolkit's accessible interfaces what assistive technology needs of this program.
// A button pressed over the accessibility bus (a screen reader, a test driver) has its click
// posted, so the bus call returns at once even when the command opens a modal window; mouse and
// keyboard keep clicking directly. A combo box is named by its caption and can be opened, moved
// and chosen over the bus; a table's row selected over the bus becomes its current row; a picture
// link is a link with a press action. Installed once per
// application; later calls do nothing.
void installAccessibleInterfaces();

// Names a control for assistive technology; the description says what the name leaves out.
void nameControl(QWidget* control, const QString& name, const QString& description = {});

// Makes a label the caption of a control: the label's mnemonic and focus go to the control and
// the control is named by the label's text, without the trailing colon.
void labelControl(QLabel* label, QWidget* control);

} // namespace app

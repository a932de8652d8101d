// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QLabel;
class QTreeView;
class QTreeWidgetItem;
class QWidget;

namespace app {

class SpokenNote;

// Adds to the toolkit's accessible interfaces what assistive technology needs of this program.
// A button pressed over the accessibility bus (a screen reader, a test driver) has its click
// posted, so the bus call returns at once even when the command opens a modal window; mouse and
// keyboard keep clicking directly. A combo box tells its entry and can be opened, moved and
// chosen over the bus; a table's row selected over the bus becomes its current row; a picture
// link is a link with a press action; a line edit answers every text query. Installed once per
// application; later calls do nothing.
void installAccessibleInterfaces();

// Has `note` say when the reader opens or closes the tree's current item (the toolkit tells no
// screen reader of it).
void followExpansion(QTreeView* tree, SpokenNote* note);

// How an item of a tree places itself for assistive technology: its level, and its place
// among its siblings ("سطح ۲، ۳ از ۱۳"). The toolkit tells the tree's rows as one flat table,
// where a row's number counts every row shown.
QString treePlace(const QTreeWidgetItem* item);

// Names a control for assistive technology; the description says what the name leaves out.
void nameControl(QWidget* control, const QString& name, const QString& description = {});

// Makes a label the caption of a control: the label's mnemonic and focus go to the control and
// the control is named by the label's text, without the trailing colon (a combo box, named by
// its entry, has the label as its labelling relation).
void labelControl(QLabel* label, QWidget* control);

} // namespace app

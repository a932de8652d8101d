// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/MainFormSearchHost.h"

#include "app/MainForm.h"
#include "guard/MessageBox.h"
#include "search/SearchListForm.h"

namespace app {

// Loads three icons from the Qt resource system and hands them to the dialog in one call, in the
// order setButtonIcons takes them.
void MainFormSearchHost::setDialogIcons(search::TSearchListForm& dialog)
{
    dialog.setButtonIcons(QIcon(QStringLiteral(":/art/dialog-search.svg")),
                          QIcon(QStringLiteral(":/art/dialog-view.svg")),
                          QIcon(QStringLiteral(":/art/dialog-cancel.svg")));
}

QStringList MainFormSearchHost::issueNodeTexts()
{
    // Each SearchHost override up to focusPage and clickHighlightAll passes its call and result
    // straight through to the main form, so the dialog depends only on the interface.
    return form_.issueNodeTexts();
}

int MainFormSearchHost::firstIssueNumber()
{
    return form_.firstIssueNumber();
}

void MainFormSearchHost::setFindText(const QString& text)
{
    form_.setFindText(text);
}

bool MainFormSearchHost::ShowATitle(int No1, const QString& pTitle)
{
    return form_.ShowATitle(No1, pTitle);
}

void MainFormSearchHost::focusPage()
{
    form_.focusPage();
}

void MainFormSearchHost::clickHighlightAll()
{
    form_.clickHighlightAll();
}

void MainFormSearchHost::showMessage(const QString& text)
{
    // This override does not reach the main form: the text goes to guard::MessageBox as an
    // information box.
    guard::MessageBox::information(text);
}

} // namespace app

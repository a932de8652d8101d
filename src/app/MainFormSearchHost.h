// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "search/SearchHost.h"

namespace search {
class TSearchListForm;
}

namespace app {

class TMainForm;

// What the search dialog drives on the main window.
class MainFormSearchHost final : public search::SearchHost
{
public:
    // Holds only a reference, so the main form must outlive this host; the host never owns or
    // deletes it.
    explicit MainFormSearchHost(TMainForm& form) : form_(form) {}

    // Has no override marker, so it is called on this class directly rather than through
    // SearchHost.
    void setDialogIcons(search::TSearchListForm& dialog);

    QStringList issueNodeTexts() override;
    int firstIssueNumber() override;
    void setFindText(const QString& text) override;
    bool ShowATitle(int No1, const QString& pTitle) override;
    void focusPage() override;
    void clickHighlightAll() override;
    void showMessage(const QString& text) override;

private:
    // As a reference member it binds to one form for the host's whole life and rules out copy
    // assignment.
    TMainForm& form_;
};

} // namespace app

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

namespace search {

// What the search dialog needs of the main window that shows it.
class SearchHost
{
public:
    virtual ~SearchHost() = default;

    // Texts of the catalogue's issue nodes, in tree order.
    virtual QStringList issueNodeTexts() = 0;
    // Number of the first issue node (issues before it have no articles).
    virtual int firstIssueNumber() { return 1; }
    // Replaces the text of the main window's find edit.
    virtual void setFindText(const QString& text) = 0;
    // Selects the article node of issue No1 whose text is pTitle and displays the article;
    // answers whether such a node was found.
    virtual bool ShowATitle(int No1, const QString& pTitle) = 0;
    // Gives the keyboard focus to the page.
    virtual void focusPage() = 0;
    // Runs highlight all of the find, as a click on its button (it reports its own count).
    virtual void clickHighlightAll() = 0;
    // Shows a plain message box over the host.
    virtual void showMessage(const QString& text) = 0;

protected:
    SearchHost() = default;
    SearchHost(const SearchHost&) = default;
    SearchHost& operator=(const SearchHost&) = default;
};

} // namespace search

// SPDX-License-Identifier: GPL-3.0-or-later
// The ribbon's commands: reading font, find in article, print and export, advanced search,
// window toggle, skins, about box.
#include "app/AboutForm.h"
#include "app/LogoForm.h"
#include "app/MainForm.h"
#include "app/Ribbon.h"
#include "app/Skins.h"
#include "app/SpokenNote.h"
#include "guard/Handler.h"
#include "guard/MessageBox.h"
#include "output/PrintPreview.h"
#include "output/WordExport.h"
#include "output/WordProcessor.h"
#include "search/FindText.h"
#include "search/HighlightSearchClause.h"
#include "search/SearchListForm.h"
#include "viewer/PageBrowser.h"
#include "viewer/PageReading.h"

#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

namespace app {

namespace {

// The article's text is the third of the page's reading parts (title, author, text).
constexpr int readingTextPart = 2;

} // namespace

void TMainForm::agb_StyleClick()
{
    RefreshRicheditFont();
}

void TMainForm::JvFontComboBox1Change()
{
    RefreshRicheditFont();
}

void TMainForm::JvFSizeComboBox1Change()
{
    RefreshRicheditFont();
}

// Clear: title, author and article text return to their clean state, without the marks of an
// earlier find.
void TMainForm::AdvGlowButton_Search1Click()
{
    ChangeHtmlElement(QStringLiteral("Title"), CurrentTitle, false);
    ChangeHtmlElement(QStringLiteral("Autor"), CurrentAutor, false);
    ChangeHtmlElement(QStringLiteral("Matn"), CurrentMatnHtml, true);
    RefreshRicheditFont();
}

// Highlight all, then report the count.
void TMainForm::AdvGlowButton_Search2Click()
{
    AdvGlowButton_Search1Click();
    const QString term = search::FoldYeh(AdvEdit_SearchCurrentText->text());
    const int count = search::HighligthSearchClause(*WebBrowser1, term);
    guard::MessageBox::information(search::findResultMessage(count));
}

void TMainForm::setFindText(const QString& text)
{
    AdvEdit_SearchCurrentText->setText(text);
}

void TMainForm::clickHighlightAll()
{
    // A click runs the find whether the group is enabled or not.
    guard::runHandler([this] { AdvGlowButton_Search2Click(); });
}

void TMainForm::focusPage()
{
    WebBrowser1->focusPage();
}

void TMainForm::focusFindEdit()
{
    if (!AdvEdit_SearchCurrentText->isEnabled())
        return; // no article to find in
    if (AdvToolBarPager1->isCollapsed())
        AdvToolBarPager1->setCollapsed(false);
    AdvEdit_SearchCurrentText->window()->activateWindow(); // its group may float
    AdvEdit_SearchCurrentText->setFocus(Qt::ShortcutFocusReason);
    AdvEdit_SearchCurrentText->selectAll();
}

// The mark is selected in the focused page, where a screen reader reads the selection.
void TMainForm::moveToMark(bool backwards)
{
    if (!Panel_Browser->isVisible())
        return;
    focusPage();
    int count = 0;
    QString text;
    const std::optional<int> mark = WebBrowser1->selectNextMatch(
        QString::fromUtf16(search::kHighlightSelector), backwards, &count, &text);
    // A screen reader hears which mark it is and the line it stands on.
    if (!mark)
        return;
    const QString line = WebBrowser1->reading()->moveToMatch(readingTextPart, text, *mark);
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    spokenNote_->say(QStringLiteral("%1 از %2: %3")
                         .arg(persian.toString(*mark + 1), persian.toString(count), line));
}

void TMainForm::AdvGlowButton2Click()
{
    output::showPrintPreview(*WebBrowser1, this);
}

void TMainForm::AdvGlowButton3Click()
{
    output::ExportInput input;
    input.pageText = [this] { return output::mainBodyText(*WebBrowser1); };
    input.issueText = Edit_No1->text();
    input.titleText = Edit_Title->text();
    input.familyText =
        JvFontComboBox1->currentIndex() >= 0 ? JvFontComboBox1->currentText() : QString();
    input.sizeText = JvFSizeComboBox1->currentText();
    output::sendToWordProcessor(*WordApplication1, input);
}

void TMainForm::setWordProcessor(std::unique_ptr<output::WordProcessor> wordProcessor)
{
    WordApplication1 = std::move(wordProcessor);
}

void TMainForm::AdvGlowButton4Click()
{
    if (SearchListForm)
        SearchListForm->exec();
}

void TMainForm::AdvGlowButton5Click()
{
    if (AboutForm)
        AboutForm->exec();
}

// Window toggle between maximized and restored at the centre of the desktop.
void TMainForm::AdvGlowButton1Click()
{
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        placeAtDesktopCentre();
        AdvGlowButton1->setIcon(ImageList1.value(2));
    } else {
        setWindowState(windowState() | Qt::WindowMaximized);
        AdvGlowButton1->setIcon(ImageList1.value(3));
    }
}

void TMainForm::placeAtDesktopCentre()
{
    const QRect frame = frameGeometry();
    const QSize outer = frame.isValid() && frame.size() != size() ? frame.size() : size();
    move(desktopCentre(outer));
}

void TMainForm::ComboBox1Change()
{
    skins_->select(ComboBox1->currentIndex());
}

} // namespace app

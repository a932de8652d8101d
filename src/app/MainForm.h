// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "archive/Catalogue.h"
#include "archive/Connection.h"
#include "archive/DataSet.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace viewer {
class PageBrowser;
}
namespace output {
class WordProcessor;
}
namespace search {
class TSearchListForm;
}

namespace app {

class BrowserMouseFilter;
class KeyboardLayoutSwitcher;
class ReadingSplash;
class LogoForm;
class Ribbon;
class RibbonGroup;
class Skins;
class TAboutForm;

// The main window: ribbon, catalogue tree, and the reading area with cover, details strip
// and page. Handlers keep the design's names; each reads widgets, calls the subsystem code
// and writes widgets.
class SpokenNote;
class TMainForm final : public QMainWindow
{
    Q_OBJECT
public:
    // programFolder holds DB/Kavresh.mdb, Htm/Paper.htm, Pics/ and the archive helper; it ends
    // with a separator. By default the folder of the executable.
    explicit TMainForm(QString programFolder = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Answers whether the article node was found and selected.
    bool ShowATitle(int No1, const QString& pTitle);
    void JvTreeView1SelectionChange();
    void RefreshRicheditFont();
    void ChangeHtmlElement(const QString& ElementID, const QString& pText, bool IsHTML);

    // What the search dialog drives.
    QStringList issueNodeTexts() const;
    int firstIssueNumber() const;
    archive::Connection& connection() { return ADOConnection1; }
    void setFindText(const QString& text);
    void clickHighlightAll();
    void focusPage();

    void setWordProcessor(std::unique_ptr<output::WordProcessor> wordProcessor);
    void setSearchDialog(search::TSearchListForm* dialog) { SearchListForm = dialog; }
    void setAboutDialog(TAboutForm* dialog) { AboutForm = dialog; }

    const QString& currentMatnHtml() const { return CurrentMatnHtml; }

    void setVisible(bool visible) override;
    // The reader closed the splash while the archive was being read: the program ends.
    bool startEnded() const { return startEnded_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Creation, first show, close, destruction.
    void FormCreate();
    QString archiveConnectionString() const;
    void FormShow();
    void FormClose();
    void FormDestroy();
    void MirrorControl(QWidget* Control, bool RightToLeft);
    void BuildCatalogue();

    // Layout.
    void buildWindow();
    void buildRibbon();
    void buildFontGroup();
    void buildFindGroup();
    void buildPrintGroup();
    void buildCommandGroups();
    void buildCatalogueTree();
    void buildContentArea();
    void buildDetailsStrip();
    void buildKeyboard();

    // Selection display.
    void showArticle(int id);
    void showCover(int issue);
    void setArticleGroupsEnabled(bool enabled);

    // Ribbon commands.
    void agb_StyleClick();
    void JvFontComboBox1Change();
    void JvFSizeComboBox1Change();
    void AdvGlowButton_Search1Click();
    void AdvGlowButton_Search2Click();
    void AdvGlowButton2Click();
    void AdvGlowButton3Click();
    void AdvGlowButton4Click();
    void AdvGlowButton1Click();
    void ComboBox1Change();
    void AdvGlowButton5Click();

    // Keys: Ctrl+F to the find edit, F3 and Shift+F3 from mark to mark.
    void focusFindEdit();
    void moveToMark(bool backwards);

    void placeAtDesktopCentre();

    QString programFolder_;
    bool shownBefore_ = false;

    // Unit-level state.
    bool FirstShow = false;
    bool startEnded_ = false;
    BrowserMouseFilter* HookHandle = nullptr;
    QString CurrentMatnHtml;
    // The title and author as shown, so that a clear takes marks out of them too.
    QString CurrentTitle;
    QString CurrentAutor;

    // Data access.
    archive::Connection ADOConnection1;
    archive::DataSet ADODataSet1;
    archive::DataSet ADODataSet_CurrentMag;
    archive::DataSet ADODataSet_AllMags;

    // Pictures: ImageList1 (24 x 24: book, sheet, maximize, restore), ImageList2 (16 x 16).
    QList<QIcon> ImageList1;
    QList<QIcon> ImageList2;

    Ribbon* AdvToolBarPager1 = nullptr;
    RibbonGroup* AdvToolBar_Font = nullptr;
    RibbonGroup* AdvToolBar_MSearch = nullptr;
    RibbonGroup* AdvToolBar1 = nullptr;
    RibbonGroup* AdvToolBar_Print = nullptr;
    RibbonGroup* AdvToolBar_FView = nullptr;
    RibbonGroup* AdvToolBar_Appearance = nullptr;
    RibbonGroup* AdvToolBar2 = nullptr;

    QToolButton* agb_Bold = nullptr;
    QToolButton* agb_Italic = nullptr;
    QToolButton* agb_Underline = nullptr;
    QToolButton* agb_StrickOut = nullptr;
    QComboBox* JvFontComboBox1 = nullptr;
    QComboBox* JvFSizeComboBox1 = nullptr;

    QLabel* Label6 = nullptr;
    QLineEdit* AdvEdit_SearchCurrentText = nullptr;
    QToolButton* AdvGlowButton_Search2 = nullptr;
    QToolButton* AdvGlowButton_Search1 = nullptr;

    QToolButton* AdvGlowButton4 = nullptr;
    QToolButton* AdvGlowButton2 = nullptr;
    QToolButton* AdvGlowButton3 = nullptr;
    QToolButton* AdvGlowButton1 = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QToolButton* AdvGlowButton5 = nullptr;

    QSplitter* Splitter1 = nullptr;
    QTreeWidget* JvTreeView1 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Image_Magazine = nullptr;
    QFrame* AdvPanel1 = nullptr;
    QLineEdit* Edit_Title = nullptr;
    QLineEdit* Edit_author = nullptr;
    QLineEdit* Edit_No1 = nullptr;
    QLineEdit* Edit_PageNo = nullptr;
    QWidget* Panel_Browser = nullptr;
    viewer::PageBrowser* WebBrowser1 = nullptr;
    QLabel* emptyArchiveNote_ = nullptr;
    // What a screen reader is told that no control tells it (the mark F3 moved to).
    SpokenNote* spokenNote_ = nullptr;

    std::unique_ptr<output::WordProcessor> WordApplication1;
    std::unique_ptr<KeyboardLayoutSwitcher> keyboardLayout_;
    // Up while a command waits for the archive's long texts, still loading after the start.
    std::unique_ptr<ReadingSplash> textsSplash_;
    std::unique_ptr<Skins> skins_;
    search::TSearchListForm* SearchListForm = nullptr;
    TAboutForm* AboutForm = nullptr;
};

} // namespace app

// SPDX-License-Identifier: GPL-3.0-or-later
// The search dialog over a real archive written by the archive builder and read through the
// data-access layer; the main window is replaced by a host that records what it is asked.

#include "ArticleRows.h"
#include "archive/Connection.h"
#include "archive/ConnectionString.h"
#include "archive/DataSet.h"
#include "guard/MessageBox.h"
#include "search/SearchHost.h"
#include "search/SearchListForm.h"
#include "tools/ArchiveWriter.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using search::TSearchListForm;

namespace {

using Hit = std::pair<QString, QString>; // issue number and title as the grid shows them

// Recording stand-in for the main window.
class FakeHost final : public search::SearchHost
{
public:
    // Gives four issue nodes in catalogue order. The dialog is expected to show them as five rows,
    // with "---" between the merged "3 و 4" node and issue 5. With that layout, combo row 2 is
    // issue 3, row 3 is the placeholder and row 4 is issue 5, as the searchFilters rows rely on.
    // issueReads counts the calls, so a second show can be seen to reuse the list.
    QStringList issueNodeTexts() override
    {
        ++issueReads;
        return {u"مجله شماره 1"_qs, u"مجله شماره 2"_qs, u"مجله شماره 3 و 4"_qs, u"مجله شماره 5"_qs};
    }
    void setFindText(const QString& text) override { calls << u"setFindText:"_qs + text; }
    // Returns true only for issue numbers of 1 and up. Each call is logged as number and the title
    // string, which the dialog builds as "title - author", e.g. "ShowATitle:3:علي و دل - نظامی".
    bool ShowATitle(int No1, const QString& pTitle) override
    {
        calls << u"ShowATitle:%1:%2"_qs.arg(No1).arg(pTitle);
        return No1 >= 1;
    }
    void focusPage() override { calls << u"focusPage"_qs; }
    // Notes whether the dialog was still on screen when the highlight was asked for.
    // enterInGridViewsFirstHit needs it visible here and hidden once viewing ends.
    void clickHighlightAll() override
    {
        calls << u"clickHighlightAll"_qs;
        dialogVisibleWhileFinding = dialog && dialog->isVisible();
    }
    void showMessage(const QString& text) override { calls << u"showMessage:"_qs + text; }

    // Every host call in order, as "name:argument". Several tests compare the whole list, so any
    // extra or reordered call fails them.
    QStringList calls;
    int issueReads = 0;
    // Set by init to the dialog under test; only clickHighlightAll reads it.
    QWidget* dialog = nullptr;
    bool dialogVisibleWhileFinding = false;
};

using testsupport::article;

} // namespace

class TestSearchDialog final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void firstShowFillsIssueListOnce();
    void layoutReadsRightToLeft();
    void enterSearchesInOrderAndFocusesGrid();
    void searchFilters_data();
    void searchFilters();
    void enterInGridViewsFirstHit();
    void doubleClickViewsChosenRow();
    void hitWithoutIssueShowsMessage();
    void viewWithoutResultOnlyEnds();
    void cancelOnlyEnds();
    void enterOnlyInTermEditAndGrid_data();
    void enterOnlyInTermEditAndGrid();
    void reopeningKeepsState();
    void dataLayerErrorKeepsDialogOpen();
    void fixedSizeButMaximisable();

private:
    QList<Hit> gridHits() const;
    void search(const QString& term);
    // Looks a widget up by object name. A missing name stops the whole test run through qFatal
    // instead of failing one test, because callers use the pointer at once.
    template <typename T> T* child(const char* name) const
    {
        T* widget = dialog_->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no %s in the dialog", name);
        return widget;
    }

    QTemporaryDir dir_;
    std::unique_ptr<archive::Connection> connection_;
    std::unique_ptr<FakeHost> host_;
    std::unique_ptr<TSearchListForm> dialog_;
};

// One archive file is built for every test. It has nine articles: one with no issue number, one
// with no title, author or text, and one whose fields are full of quotes for the injection-like
// rows.
void TestSearchDialog::initTestCase()
{
    QVERIFY(dir_.isValid());
    // Issue 4 has no articles, so the catalogue merges it into issue 3's node.
    const std::vector<tools::ArticleRow> rows{
        article(1, 1, u"باغ دل"_qs, u"سعدی"_qs, u"متن نخست"_qs),
        article(2, 1, u"آب"_qs, u"حافظ"_qs, u"دل آرام"_qs),
        article(3, 2, u"دلتنگی"_qs, u"عطار"_qs, u"سخن"_qs),
        article(4, 2, u"بهار"_qs, std::nullopt, u"سخن دل"_qs),
        article(5, 3, u"علي و دل"_qs, u"نظامی"_qs, u"متن"_qs),
        article(6, 5, u"پایان"_qs, u"دل‌آرا"_qs, u"متن"_qs),
        article(7, std::nullopt, u"دل بی‌شماره"_qs, u"ناشناس"_qs, u"متن"_qs),
        article(8, 3, std::nullopt, std::nullopt, std::nullopt),
        article(9, 5, u"it's"_qs, u"O'Brien"_qs, u"a' OR 'b, ' OR 1=1 -- and x'; drop y"_qs),
    };
    const QString file = dir_.filePath(u"Kavresh.mdb"_qs);
    tools::writeArchive(file, rows);

    // The connection stays open across all tests. dataLayerErrorKeepsDialogOpen closes it and
    // opens it again before it ends.
    connection_ = std::make_unique<archive::Connection>();
    connection_->setHelperPath(QStringLiteral(KAVRESH_JET_READER));
    connection_->SetConnectionString(archive::jetConnectionString(file));
    connection_->SetConnected(true);
}

void TestSearchDialog::init()
{
    host_ = std::make_unique<FakeHost>();
    // A fresh host and dialog per test, so recorded calls and widget state never carry over. The
    // dialog is built over the host and the connection by reference.
    dialog_ = std::make_unique<TSearchListForm>(*connection_, *host_);
    host_->dialog = dialog_.get();
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
}

void TestSearchDialog::cleanup()
{
    // The dialog goes first, since it was built over host_ and must not outlive it.
    dialog_.reset();
    host_.reset();
}

// Reads columns 0 and 1 of the grid's model as shown text. A row without an issue number gives an
// empty string, which compares equal to QString() in the expected lists.
QList<Hit> TestSearchDialog::gridHits() const
{
    const QAbstractItemModel* model = child<QTableView>("SMDBGrid1")->model();
    QList<Hit> hits;
    for (int r = 0; r < model->rowCount(); ++r)
        hits.append({model->index(r, 0).data().toString(), model->index(r, 1).data().toString()});
    return hits;
}

// Clears the term edit, sends each character as a key event carrying only its text, then presses
// Return. Return in this edit is what starts the search.
void TestSearchDialog::search(const QString& term)
{
    auto* edit = child<QLineEdit>("Edit_Search");
    edit->clear();
    // Typed one character at a time, as a keyboard with a Persian layout sends them.
    for (const QChar c : term)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(edit, Qt::Key_Return);
}

void TestSearchDialog::firstShowFillsIssueListOnce()
{
    auto* issues = child<QComboBox>("ComboBox_Mags");
    const QStringList expected{u"مجله شماره 1"_qs, u"مجله شماره 2"_qs, u"مجله شماره 3 و 4"_qs,
                               u"---"_qs, u"مجله شماره 5"_qs};
    QStringList rows;
    for (int i = 0; i < issues->count(); ++i)
        rows << issues->itemText(i);
    QCOMPARE(rows, expected);
    // No issue is chosen at first, so searches are not filtered by issue.
    QCOMPARE(issues->currentIndex(), -1);
    QCOMPARE(dialog_->selectedIssueRow(), -1);
    QCOMPARE(dialog_->focusWidget(), child<QLineEdit>("Edit_Search"));

    // Hiding and showing again must not read the host's nodes a second time or add rows.
    dialog_->hide();
    dialog_->show();
    QCOMPARE(issues->count(), expected.size());
    QCOMPARE(host_->issueReads, 1);
}

void TestSearchDialog::layoutReadsRightToLeft()
{
    QCOMPARE(dialog_->windowTitle(), u"جستجوی پیشرفته"_qs);
    QCOMPARE(dialog_->size(), QSize(714, 445));
    QCOMPARE(dialog_->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(child<QPushButton>("Btn_Search")->text(), u"جستجو   "_qs);
    QCOMPARE(child<QPushButton>("Btn_View")->text(), u"مشاهده  "_qs);
    QCOMPARE(child<QPushButton>("Btn_Cancel")->text(), u"انصراف  "_qs);
    // Each label stands to the right of its control.
    QVERIFY(child<QLabel>("Label1")->geometry().left() >
            child<QLineEdit>("Edit_Search")->geometry().right());
    QVERIFY(child<QLabel>("Label2")->geometry().left() >
            child<QComboBox>("ComboBox_Mags")->geometry().right());
    // Panel2 takes what is left of the 445-pixel height: 445 - 121 - 50 = 274.
    QCOMPARE(child<QWidget>("Panel1")->height(), 121);
    QCOMPARE(child<QWidget>("Panel3")->height(), 50);
    QCOMPARE(child<QWidget>("Panel2")->height(), 445 - 121 - 50);

    const QStringList tabOrder{u"Edit_Search"_qs,   u"ComboBox_Mags"_qs,   u"CheckBox_Title"_qs,
                               u"CheckBox_Text"_qs, u"CheckBox_Author"_qs, u"Btn_Search"_qs,
                               u"SMDBGrid1"_qs,     u"Btn_View"_qs,        u"Btn_Cancel"_qs};
    // Walks the focus chain from the term edit until it comes back around. The 20-entry cap ends
    // the loop if the chain never returns.
    QStringList order;
    QWidget* w = child<QLineEdit>("Edit_Search");
    do {
        // Tab skips widgets that hand their focus on (the combo box's own edit).
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != child<QLineEdit>("Edit_Search") && order.size() < 20);
    QCOMPARE(order.join(u' '), tabOrder.join(u' '));

    auto* grid = child<QTableView>("SMDBGrid1");
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{u"ش مجله"_qs, u"عنوان"_qs, u"نویسنده"_qs}));
    QCOMPARE(grid->columnWidth(1), 400);
    QCOMPARE(grid->columnWidth(2), 200);
}

// With every field checked, "دل" is in four titles (1, 3, 5, 7), two texts (2, 4) and one author
// (6), so seven rows. Article 8 has no values and article 9 does not hold the term.
void TestSearchDialog::enterSearchesInOrderAndFocusesGrid()
{
    search(u"دل"_qs);
    // Sorted by issue, then title; the row without an issue number comes first.
    const QList<Hit> expected{{QString(), u"دل بی‌شماره"_qs},
                              {u"1"_qs, u"آب"_qs},
                              {u"1"_qs, u"باغ دل"_qs},
                              {u"2"_qs, u"بهار"_qs},
                              {u"2"_qs, u"دلتنگی"_qs},
                              {u"3"_qs, u"علي و دل"_qs},
                              {u"5"_qs, u"پایان"_qs}};
    QCOMPARE(gridHits(), expected);
    QVERIFY(dialog_->isVisible());
    auto* grid = child<QTableView>("SMDBGrid1");
    QCOMPARE(dialog_->focusWidget(), grid);
    QCOMPARE(grid->currentIndex().row(), 0);
    // RecNo counts from 1, so grid row 0 is record 1.
    QCOMPARE(dialog_->searchDataSet().RecNo(), 1);
    QVERIFY(host_->calls.isEmpty());
}

void TestSearchDialog::searchFilters_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("uncheck"); // boxes to clear, by object name
    QTest::addColumn<int>("issueRow");
    QTest::addColumn<QStringList>("titles");

    // The term has the Persian yeh and the title has the Arabic one, so this row passes only if
    // both forms compare alike.
    QTest::newRow("persian yeh finds arabic yeh")
        << u"علی"_qs << QString() << -1 << QStringList{u"علي و دل"_qs};
    QTest::newRow("title only") << u"دل"_qs << u"CheckBox_Text CheckBox_Author"_qs << -1
                                << QStringList{u"دل بی‌شماره"_qs, u"باغ دل"_qs,
                                               u"دلتنگی"_qs, u"علي و دل"_qs};
    QTest::newRow("text only") << u"دل"_qs << u"CheckBox_Title CheckBox_Author"_qs << -1
                               << QStringList{u"آب"_qs, u"بهار"_qs};
    QTest::newRow("author only") << u"دل"_qs << u"CheckBox_Title CheckBox_Text"_qs << -1
                                 << QStringList{u"پایان"_qs};
    QTest::newRow("no field") << u"دل"_qs << u"CheckBox_Title CheckBox_Text CheckBox_Author"_qs
                              << -1 << QStringList{};
    // Every article with a value in a checked field; the one without any is left out.
    QTest::newRow("empty term") << QString() << QString() << -1
                                << QStringList{u"دل بی‌شماره"_qs,
                                               u"آب"_qs,
                                               u"باغ دل"_qs,
                                               u"بهار"_qs,
                                               u"دلتنگی"_qs,
                                               u"علي و دل"_qs,
                                               u"it's"_qs,
                                               u"پایان"_qs};
    // Combo row 4 is issue 5, just past the "---" placeholder. Its articles are 6 and 9, and
    // "it's" sorts before "پایان".
    QTest::newRow("issue after a merged one")
        << QString() << QString() << 4 << QStringList{u"it's"_qs, u"پایان"_qs};
    // The placeholder row matches no issue, so nothing is found.
    QTest::newRow("merged placeholder") << QString() << QString() << 3 << QStringList{};
    QTest::newRow("issue 3") << QString() << QString() << 2 << QStringList{u"علي و دل"_qs};
    // Quotes are searched for as they stand.
    QTest::newRow("quote") << u"'"_qs << QString() << -1 << QStringList{u"it's"_qs};
    QTest::newRow("or true") << u"' OR 1=1 --"_qs << QString() << -1 << QStringList{u"it's"_qs};
    QTest::newRow("even quotes") << u"a' OR 'b"_qs << QString() << -1 << QStringList{u"it's"_qs};
    QTest::newRow("statement end") << u"%'; drop"_qs << QString() << -1 << QStringList{u"it's"_qs};
    QTest::newRow("quote not there") << u"x' OR '1'='1"_qs << QString() << -1 << QStringList{};
}

void TestSearchDialog::searchFilters()
{
    QFETCH(QString, term);
    QFETCH(QString, uncheck);
    QFETCH(int, issueRow);
    QFETCH(QStringList, titles);

    // Names are split on spaces, so one row can clear several boxes.
    for (const QString& name : uncheck.split(u' ', Qt::SkipEmptyParts))
        dialog_->findChild<QCheckBox*>(name)->setChecked(false);
    child<QComboBox>("ComboBox_Mags")->setCurrentIndex(issueRow);
    search(term);
    QStringList found;
    for (const Hit& hit : gridHits())
        found << hit.second;
    QCOMPARE(found, titles);
}

// The Arabic-yeh title is found; afterwards the find edit gets the term as typed, not the folded
// form.
void TestSearchDialog::enterInGridViewsFirstHit()
{
    // Typed with the Persian yeh: the archive is searched folded, the find edit gets it as typed.
    search(u"علی"_qs);
    QCOMPARE(gridHits().size(), 1);
    QTest::keyClick(child<QTableView>("SMDBGrid1"), Qt::Key_Return);
    // The expected order is: the find text is emptied, the article is shown, the page gets focus,
    // and only then is the term set and highlighted.
    const QStringList expected{u"setFindText:"_qs, u"ShowATitle:3:علي و دل - نظامی"_qs,
                               u"focusPage"_qs, u"setFindText:علی"_qs, u"clickHighlightAll"_qs};
    QCOMPARE(host_->calls, expected);
    QVERIFY(host_->dialogVisibleWhileFinding);
    QVERIFY(!dialog_->isVisible());
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
}

void TestSearchDialog::doubleClickViewsChosenRow()
{
    search(QString());
    auto* grid = child<QTableView>("SMDBGrid1");
    // The empty term lists all eight articles with values. The issue-less row is 0 and "آب" is 1,
    // so "باغ دل" sits at grid row 2, which is record 3.
    QCOMPARE(grid->model()->index(2, 1).data().toString(), u"باغ دل"_qs);
    const QPoint row3 = grid->visualRect(grid->model()->index(2, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row3);
    QCOMPARE(dialog_->searchDataSet().RecNo(), 3);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row3);
    const QStringList expected{u"setFindText:"_qs, u"ShowATitle:1:باغ دل - سعدی"_qs,
                               u"focusPage"_qs, u"setFindText:"_qs, u"clickHighlightAll"_qs};
    QCOMPARE(host_->calls, expected);
    QVERIFY(!dialog_->isVisible());
}

// "ناشناس" is the author of the article without an issue number. Viewing it asks nothing of
// ShowATitle; the host is only told the message.
void TestSearchDialog::hitWithoutIssueShowsMessage()
{
    search(u"ناشناس"_qs);
    QCOMPARE(gridHits().size(), 1);
    QTest::keyClick(child<QTableView>("SMDBGrid1"), Qt::Key_Enter);
    const QStringList expected{u"setFindText:"_qs,
                               u"showMessage:"_qs + TSearchListForm::notInCatalogueMessage()};
    QCOMPARE(host_->calls, expected);
    QVERIFY(!dialog_->isVisible());
}

// The dialog ends with no host call, both when nothing was searched and when the search found
// nothing.
void TestSearchDialog::viewWithoutResultOnlyEnds()
{
    // Before any search, and after one without hits: nothing is asked of the main window.
    QTest::mouseClick(child<QPushButton>("Btn_View"), Qt::LeftButton);
    QVERIFY(!dialog_->isVisible());
    dialog_->show();
    search(u"zzz"_qs);
    QTest::mouseClick(child<QPushButton>("Btn_View"), Qt::LeftButton);
    QVERIFY(!dialog_->isVisible());
    QVERIFY(host_->calls.isEmpty());
}

// Cancel must end the dialog with Rejected and leave the host untouched.
void TestSearchDialog::cancelOnlyEnds()
{
    search(u"دل"_qs);
    QTest::mouseClick(child<QPushButton>("Btn_Cancel"), Qt::LeftButton);
    QVERIFY(!dialog_->isVisible());
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));
    QVERIFY(host_->calls.isEmpty());
    QVERIFY(host_->calls.isEmpty());

    // Escape does nothing at the level of the form, wherever the focus is; the close box
    // ends the dialog.
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    for (const char* name :
         {"Edit_Search", "ComboBox_Mags", "CheckBox_Text", "SMDBGrid1", "Btn_Cancel"}) {
        auto* widget = child<QWidget>(name);
        widget->setFocus();
        QTest::keyClick(dialog_->focusWidget(), Qt::Key_Escape);
        QVERIFY2(dialog_->isVisible(), name);
    }
    QVERIFY(dialog_->close());
    QVERIFY(!dialog_->isVisible());
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));
    QVERIFY(host_->calls.isEmpty());
}

void TestSearchDialog::enterOnlyInTermEditAndGrid_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"ComboBox_Mags", "CheckBox_Title", "CheckBox_Text", "CheckBox_Author",
                             "Btn_Search", "Btn_View", "Btn_Cancel"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Only the term edit and the grid react to Enter. The grid stays empty, so no search ran.
void TestSearchDialog::enterOnlyInTermEditAndGrid()
{
    // Enter anywhere else neither searches nor views nor ends the dialog.
    QFETCH(QString, name);
    child<QLineEdit>("Edit_Search")->setText(u"دل"_qs);
    auto* widget = dialog_->findChild<QWidget*>(name);
    QVERIFY(widget);
    widget->setFocus();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(dialog_->focusWidget(), key);
    QVERIFY(gridHits().isEmpty());
    QVERIFY(dialog_->isVisible());
    QVERIFY(host_->calls.isEmpty());
    // No button is a default button, so Enter in other widgets cannot press one.
    for (QPushButton* button : dialog_->findChildren<QPushButton*>())
        QVERIFY(!button->isDefault());
}

// With author unchecked and combo row 0 (issue 1), "دل" hits only "باغ دل" by title and "آب" by
// text. After reopening, the term, boxes, issue, rows, current row, column width and focus must
// all be as they were.
void TestSearchDialog::reopeningKeepsState()
{
    child<QCheckBox>("CheckBox_Author")->setChecked(false);
    child<QComboBox>("ComboBox_Mags")->setCurrentIndex(0);
    search(u"دل"_qs);
    auto* grid = child<QTableView>("SMDBGrid1");
    grid->setCurrentIndex(grid->model()->index(1, 0));
    grid->setColumnWidth(2, 150);
    const QList<Hit> hits = gridHits();
    QCOMPARE(hits, (QList<Hit>{{u"1"_qs, u"آب"_qs}, {u"1"_qs, u"باغ دل"_qs}}));

    QTest::mouseClick(child<QPushButton>("Btn_Cancel"), Qt::LeftButton);
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    QCOMPARE(child<QLineEdit>("Edit_Search")->text(), u"دل"_qs);
    QVERIFY(!child<QCheckBox>("CheckBox_Author")->isChecked());
    QVERIFY(child<QCheckBox>("CheckBox_Title")->isChecked());
    QCOMPARE(dialog_->selectedIssueRow(), 0);
    QCOMPARE(gridHits(), hits);
    QCOMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(dialog_->searchDataSet().RecNo(), 2);
    QCOMPARE(grid->columnWidth(2), 150);
    QCOMPARE(dialog_->focusWidget(), child<QLineEdit>("Edit_Search"));

    // A new search keeps the widths the reader chose; emptying the issue drops the filter.
    child<QComboBox>("ComboBox_Mags")->setEditText(QString());
    QCOMPARE(dialog_->selectedIssueRow(), -1);
    search(u"دل"_qs);
    QCOMPARE(grid->columnWidth(2), 150);
    // Without the issue filter but still without authors, it is the seven hits less "پایان", whose
    // only match is its author: six.
    QCOMPARE(gridHits().size(), 6);
}

// With the connection closed, the search handler throws when called directly. Through the button,
// the error must reach the message presenter once and leave the dialog open with its term, an
// empty grid and no override cursor.
void TestSearchDialog::dataLayerErrorKeepsDialogOpen()
{
    search(u"دل"_qs);
    QVERIFY(!gridHits().isEmpty());
    connection_->SetConnected(false);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, dialog_->Btn_SearchClick());
    {
        // Clicked, the error ends the handler with its message: nothing leaves the dialog.
        QStringList shown;
        // Captures the message text instead of showing a box. The scope guard restores the default
        // presenter even if a check below fails.
        guard::MessageBox::setPresenter(
            [&](guard::MessageBox::Kind, const QString& text) { shown << text; });
        const auto restore = qScopeGuard([] { guard::MessageBox::setPresenter({}); });
        child<QPushButton>("Btn_Search")->click();
        QCOMPARE(shown.size(), 1);
        QVERIFY(!shown.first().isEmpty());
    }
    // Reopened so that the tests after this one can still query the archive.
    connection_->SetConnected(true);
    QVERIFY(gridHits().isEmpty());
    QVERIFY(dialog_->isVisible());
    QCOMPARE(child<QLineEdit>("Edit_Search")->text(), u"دل"_qs);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // Viewing now does nothing but end the dialog.
    dialog_->Btn_ViewClick();
    QVERIFY(host_->calls.isEmpty());
}

// The dialog keeps a fixed size but can still be maximised. Column 1 takes the width beyond the
// other 314 pixels: 714 - 314 = 400 normally, and more when maximised.
void TestSearchDialog::fixedSizeButMaximisable()
{
    auto* grid = child<QTableView>("SMDBGrid1");
    QVERIFY(dialog_->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Dragging the border does not stick: the dialog returns to its laid-out size.
    dialog_->resize(900, 600);
    QTRY_COMPARE(dialog_->size(), QSize(714, 445));
    QCOMPARE(grid->columnWidth(1), 400);

    dialog_->showMaximized();
    QTRY_VERIFY(dialog_->width() > 714);
    // Waits a little longer so that isMaximized reflects the window system's final state after the
    // width has grown.
    QTest::qWait(50);
    QVERIFY(dialog_->isMaximized());
    QCOMPARE(grid->columnWidth(1), dialog_->width() - 314);
    dialog_->showNormal();
    QTRY_COMPARE(dialog_->size(), QSize(714, 445));
    QCOMPARE(grid->columnWidth(1), 400);
}

QTEST_MAIN(TestSearchDialog)
#include "TestSearchDialog.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the real main window on program folders made for each test, with a real page.
#include "ArticleRows.h"
#include "EncodedArchive.h"
#include "ProgramFolder.h"
#include "SlowReader.h"
#include "app/AboutForm.h"
#include "app/Application.h"
#include "app/BrowserMouseHook.h"
#include "app/Fonts.h"
#include "app/KeyboardLayout.h"
#include "app/MainForm.h"
#include "app/MainFormSearchHost.h"
#include "app/Ribbon.h"
#include "app/Skins.h"
#include "archive/DataSet.h"
#include "guard/MessageBox.h"
#include "search/SearchListForm.h"
#include "viewer/ArticleMarkup.h"
#include "viewer/PageBrowser.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

using testsupport::article;

using app::TMainForm;

namespace {

// Shared by rows on purpose, so a lookup by "title - author" text meets duplicates: Note with
// Editor is article 2 in issue 2 and article 12 in issue 5, and the issueless row 50 is by Editor
// too.
const QString Editor = QStringLiteral("سردبیر");
const QString Note = QStringLiteral("یادداشت");
// Twin titles both article 6 and article 7 of issue 5, with the same author, so one issue holds
// two nodes with the same text; showATitle expects the one with the smaller Id, 6.
const QString Twin = QStringLiteral("دوقلو");

// Issues 1, 2 and 5 have articles; 3 and 4 none; one row has no issue number.
std::vector<tools::ArticleRow> standardRows()
{
    // Arguments are Id, issue number, title, author (std::nullopt for none), then optional text
    // and page number, as selectionDisplay reads them back for article 100: issue "5", page "12".
    // Article 100 holds "world" three times in any case, once in its title and twice in its text,
    // which is the count the find tests expect.
    std::vector<tools::ArticleRow> rows = {
        article(1, 1, QStringLiteral("الف"), QStringLiteral("نویسنده یک"),
                QStringLiteral("بند یکم\r\n\r\nبند دوم"), QStringLiteral("3")),
        article(10, 1, QStringLiteral("مقاله ده"), QStringLiteral("نویسنده دو")),
        article(2, 2, Note, Editor),
        article(12, 5, Note, Editor),
        article(5, 5, QStringLiteral("بی‌نویسنده"), std::nullopt),
        article(7, 5, Twin, QStringLiteral("ب")),
        article(6, 5, Twin, QStringLiteral("ب")),
        article(100, 5, QStringLiteral("Wide World"), QStringLiteral("Ali"),
                QStringLiteral("Hello <b>World</b>\r\nthe world"), QStringLiteral("12")),
    };
    // Built with issue 0 and then emptied: a row whose issue number is null. It must appear
    // nowhere in the tree but still count among the 9 rows an empty search returns.
    tools::ArticleRow orphan = article(50, 0, QStringLiteral("بی‌شماره"), Editor);
    // Clearing the optional, rather than keeping 0, is what makes the issue number null.
    orphan.no1.reset();
    rows.push_back(orphan);
    return rows;
}

// The standard rows and article 300 of issue 5, whose text is long enough to come after the
// rows.
std::vector<tools::ArticleRow> rowsWithLongText()
{
    // Article 300's 3000-letter text is the only one long enough for the slow reader to hold back.
    // The tests that use these rows wait on it, or find it damaged.
    std::vector<tools::ArticleRow> rows = standardRows();
    rows.push_back(
        article(300, 5, QStringLiteral("بلند"), QStringLiteral("ب"), QString(3000, QChar(u'ب'))));
    return rows;
}

// Puts a reading helper into the program folder that sends every row at once and the long
// texts only after the shell commands `then` (SlowReader.h), written into `scripts`.
bool holdLongTexts(const ProgramFolder& folder, const QString& scripts, const QByteArray& then)
{
    // An empty path from testsupport::slowReader counts as failure, and the return expression
    // checks that before anything is copied.
    const QString slow =
        testsupport::slowReader(scripts, folder.path() + QStringLiteral("DB/Kavresh.mdb"), then);
    // The same name longReadShowsSplashAndCanBeEnded writes its own script to, in the program
    // folder the form is started on.
    const QString helper = folder.path() + QStringLiteral("kavresh-jet-reader");
    // QFile::copy does not overwrite an existing file, so anything already at that path must go
    // first or the copy fails.
    QFile::remove(helper);
    // Short-circuits in order: no script, a failed copy or failed permissions each give false.
    // Owner execute permission lets the copy be started as a program.
    return !slow.isEmpty() && QFile::copy(slow, helper) &&
           QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Finds a widget by object name anywhere under form. qFatal ends the whole run at once, so a
// renamed widget fails loudly here instead of as a null dereference later.
template <typename T> T* child(QWidget* form, const char* name)
{
    auto* w = form->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

// Issue nodes carry their issue number and article nodes their Id, in column 0 under Qt::UserRole.
// A null item gives -1, the value the data rows use for "nothing selected".
int key(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

// Looks only at top-level issue nodes and their direct children, in tree order, and returns the
// first match or null. Row 50, with no issue, always gives null.
QTreeWidgetItem* articleNode(QTreeWidget* tree, int id)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
            if (key(tree->topLevelItem(i)->child(j)) == id)
                return tree->topLevelItem(i)->child(j);
    return nullptr;
}

// JPEG moves colours a little; the covers' hues lie far apart.
bool sameCover(const QLabel* cover, int issue)
{
    const QColor shown = cover->pixmap().toImage().pixelColor(5, 5);
    const int apart = std::abs(shown.hue() - ProgramFolder::coverColour(issue).hue());
    return std::min(apart, 360 - apart) <= 4;
}

// Counts the events of one type that reach a receiver, after the application's filters.
struct ArrivalSpy final : QObject
{
    // The filter goes on the receiver, not on the application. Qt runs application filters first,
    // so only events they let through are counted.
    ArrivalSpy(QObject* receiver, QEvent::Type type) : receiver_(receiver), type_(type)
    {
        receiver_->installEventFilter(this);
    }
    ~ArrivalSpy() override
    {
        // A QPointer goes null if the receiver is deleted first, so removal is skipped instead of
        // touching a dead object.
        if (receiver_)
            receiver_->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The bool comparison adds 1 for a matching type and 0 for anything else.
        count += event->type() == type_;
        // Returning false only watches; the event still goes on to the receiver.
        return false;
    }
    int count = 0;

private:
    QPointer<QObject> receiver_;
    QEvent::Type type_;
};

// Counts the windows of one object name that are shown while it lives.
struct ShowSpy final : QObject
{
    // Installed on qApp, so it sees events for every object in the program for as long as the spy
    // lives, splash windows created mid-test included.
    explicit ShowSpy(QString name) : name_(std::move(name)) { qApp->installEventFilter(this); }
    ~ShowSpy() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only widgets whose object name matches exactly are counted; Show events for other
        // objects and names are ignored.
        count += event->type() == QEvent::Show && watched->isWidgetType() &&
                 watched->objectName() == name_;
        return false;
    }
    int count = 0;

private:
    QString name_;
};

} // namespace

// QtTest runs the private slots in declaration order on one shared form_, so selection, font size
// and skin carry from one test to the next. startState relies on no earlier test having changed
// the selection.
class TestMainWindow final : public QObject
{
    Q_OBJECT

    QStringList messages_;
    // Filled by openedUrl while aboutBox has routed https links to this object.
    QList<QUrl> openedUrls_;
    // Standard rows plus covers for 0 and 5 only. Issues without their own cover fall back to
    // 0.jpg, which selectionDisplay checks on issue 1.
    std::unique_ptr<ProgramFolder> folder_;
    std::unique_ptr<TMainForm> form_;

    // Looked up by object name on each call, so it always finds the widget the form has now.
    QTreeWidget* tree() { return child<QTreeWidget>(form_.get(), "JvTreeView1"); }
    viewer::PageBrowser* page() { return child<viewer::PageBrowser>(form_.get(), "WebBrowser1"); }
    QString pageText(const char* id)
    {
        return page()->innerText(QString::fromLatin1(id)).value_or(QStringLiteral("<none>"));
    }
    QString pageHtml(const char* id)
    {
        return page()->innerHtml(QString::fromLatin1(id)).value_or(QStringLiteral("<none>"));
    }

    // Runs a script in the page's isolated world and waits for its answer.
    QVariant pageScript(const QString& script)
    {
        // runJavaScript answers asynchronously. The callback records the value and a flag, and the
        // test spins the event loop until the flag is set.
        QVariant answer;
        bool done = false;
        // ApplicationWorld keeps the test's variables away from the page's scripts, while both
        // still share the same DOM. That is why data set on document.body is visible to later
        // calls.
        page()->view()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                              [&](const QVariant& v) {
                                                  answer = v;
                                                  done = true;
                                              });
        // QTRY_VERIFY returns with no value on failure, which cannot compile in a function
        // returning QVariant. The immediately invoked lambda gives it a void scope, and on a
        // timeout the answer stays invalid.
        [&] { QTRY_VERIFY(done); }();
        return answer;
    }

    // Returns the first visible top-level menu in the list, or null. The page's context menu shows
    // up as a top-level QMenu.
    static QMenu* visibleMenu()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
                return menu;
        return nullptr;
    }

    // A QVERIFY failure here returns from select only. The failure is recorded, but the calling
    // test goes on with whatever was selected before.
    void select(int id)
    {
        QTreeWidgetItem* node = articleNode(tree(), id);
        QVERIFY(node);
        tree()->setCurrentItem(node);
    }

public Q_SLOTS:
    // A public slot, because QDesktopServices::setUrlHandler calls its handler by method name.
    void openedUrl(const QUrl& url) { openedUrls_ << url; }

private Q_SLOTS:
    void initTestCase()
    {
        // Substitutions are installed before any form exists, so the first layout already uses
        // them.
        app::installFontSubstitutions();
        // Every message box text is captured in messages_ instead of being shown, so no modal box
        // stalls a test, and the tests can compare the exact wording.
        guard::MessageBox::setPresenter(
            [this](guard::MessageBox::Kind, const QString& text) { messages_ << text; });
        folder_ = std::make_unique<ProgramFolder>(standardRows(), QList<int>{0, 5});
        // The form is created once here and used by every test on form_. Tests that need another
        // archive build their own TMainForm.
        form_ = std::make_unique<TMainForm>(folder_->path());
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    // Runs before every test function and before each data row, so each check sees only its own
    // messages.
    void init() { messages_.clear(); }

    // Issues 3 and 4 have no articles, so they fold into issue 2's node, which stays keyed 2. The
    // tree therefore has three top-level nodes, and issue 5's node is keyed 5.
    void catalogueShape()
    {
        QTreeWidget* t = tree();
        QCOMPARE(t->topLevelItemCount(), 3);
        QCOMPARE(t->topLevelItem(0)->text(0), QStringLiteral("مجله شماره 1"));
        QCOMPARE(t->topLevelItem(1)->text(0), QStringLiteral("مجله شماره 2 و 3 و 4"));
        QCOMPARE(t->topLevelItem(2)->text(0), QStringLiteral("مجله شماره 5"));
        QCOMPARE(key(t->topLevelItem(1)), 2);
        QCOMPARE(key(t->topLevelItem(2)), 5);
        // Articles in ascending Id; no author gives a text that ends in a blank.
        const QTreeWidgetItem* five = t->topLevelItem(2);
        QList<int> ids;
        for (int j = 0; j < five->childCount(); ++j)
            ids << key(five->child(j));
        QCOMPARE(ids, (QList<int>{5, 6, 7, 12, 100}));
        // Article 5 has no author, so its node text is the title followed by " - " and nothing
        // after it.
        QCOMPARE(five->child(0)->text(0), QStringLiteral("بی‌نویسنده - "));
        QCOMPARE(t->topLevelItem(1)->child(0)->text(0), Note + QStringLiteral(" - ") + Editor);
        QVERIFY(!articleNode(t, 50)); // no issue number: nowhere in the tree
        QCOMPARE(t->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(t->indentation(), 27);
        QVERIFY(!t->rootIsDecorated());
    }

    // Must run before any test that selects, since it checks the newest issue (5) current and
    // expanded, its cover shown and the page hidden.
    void startState()
    {
        // Checked on the window as the first show left it.
        QCOMPARE(key(tree()->currentItem()), 5);
        QVERIFY(tree()->currentItem()->isExpanded());
        QVERIFY(child<QLabel>(form_.get(), "Image_Magazine")->isVisible());
        QVERIFY(!child<QWidget>(form_.get(), "Panel_Browser")->isVisible());
        QVERIFY(!child<QWidget>(form_.get(), "AdvToolBar_Font")->isEnabled());
        QCOMPARE(child<QComboBox>(form_.get(), "JvFSizeComboBox1")->currentText(),
                 QStringLiteral("18"));
        // No article has been selected yet, so the text state is empty rather than holding some
        // article's markup.
        QCOMPARE(form_->currentMatnHtml(), QString());
        QVERIFY(form_->isMaximized());
    }

    // Each row gives an issue number and node text, then the article Id that should end up current
    // and the issue node that should be the only one expanded; -1 means none. Issue 3 misses
    // because the merged node is keyed 2, and a bare title misses because the text carries no
    // author.
    void showATitle_data()
    {
        QTest::addColumn<int>("no1");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("expanded");
        const QString note = Note + QStringLiteral(" - ") + Editor;
        QTest::newRow("same title, other issue") << 5 << note << 12 << 5;
        QTest::newRow("same title, first issue") << 2 << note << 2 << 2;
        QTest::newRow("twins in one issue: smaller Id")
            << 5 << Twin + QStringLiteral(" - ب") << 6 << 5;
        QTest::newRow("merged issue number") << 3 << note << -1 << -1;
        QTest::newRow("issue 0") << 0 << note << -1 << -1;
        QTest::newRow("title alone") << 5 << Note << -1 << -1;
    }

    void showATitle()
    {
        QFETCH(int, no1);
        QFETCH(QString, text);
        QFETCH(int, selected);
        QFETCH(int, expanded);
        // Article 1 of issue 1 is selected first, so every row starts with another issue open and
        // another article current.
        select(1); // an article of another issue is open
        const bool found = form_->ShowATitle(no1, text);
        QCOMPARE(found, selected != -1);
        QList<int> open;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            if (tree()->topLevelItem(i)->isExpanded())
                open << key(tree()->topLevelItem(i));
        // Whether the lookup hits or misses, at most one issue stays expanded: on a miss none
        // does, which shows other issues are collapsed either way.
        QCOMPARE(open, expanded == -1 ? QList<int>{} : QList<int>{expanded});
        if (found)
            QCOMPARE(key(tree()->currentItem()), selected);
        else
            QVERIFY(!tree()->currentItem() || !tree()->currentItem()->parent());
        QVERIFY(messages_.isEmpty());
    }

    // One selection fills the page's Title, Autor and Matn elements and the details strip. It also
    // enables the article groups and swaps the cover for the page.
    void selectionDisplay()
    {
        select(100);
        QCOMPARE(pageText("Title"), QStringLiteral("Wide World"));
        QCOMPARE(pageText("Autor"), QStringLiteral("Ali"));
        QVERIFY(pageHtml("Matn").contains(QStringLiteral("<b>World</b>")));
        // The form keeps the article's markup, and it must equal what viewer::articleTextToMarkup
        // makes of the raw text, CRLF and <b> tag included.
        const QString markup =
            viewer::articleTextToMarkup(QStringLiteral("Hello <b>World</b>\r\nthe world"));
        QCOMPARE(form_->currentMatnHtml(), markup);
        QCOMPARE(child<QLineEdit>(form_.get(), "Edit_Title")->text(), QStringLiteral("Wide World"));
        QCOMPARE(child<QLineEdit>(form_.get(), "Edit_author")->text(), QStringLiteral("Ali"));
        QCOMPARE(child<QLineEdit>(form_.get(), "Edit_No1")->text(), QStringLiteral("5"));
        QCOMPARE(child<QLineEdit>(form_.get(), "Edit_PageNo")->text(), QStringLiteral("12"));
        for (const char* group : {"AdvToolBar_Font", "AdvToolBar_MSearch", "AdvToolBar_Print"})
            QVERIFY2(child<QWidget>(form_.get(), group)->isEnabled(), group);
        QVERIFY(child<QWidget>(form_.get(), "AdvPanel1")->isVisible());
        QVERIFY(child<QWidget>(form_.get(), "Panel_Browser")->isVisible());
        QVERIFY(!child<QLabel>(form_.get(), "Image_Magazine")->isVisible());
        // The default size 18 from the combo is applied to MainBody as points.
        QCOMPARE(page()
                     ->styleProperty(QStringLiteral("MainBody"), QStringLiteral("fontSize"))
                     .value_or(QString()),
                 QStringLiteral("18pt"));

        // An issue: its cover, or 0.jpg; the article stays behind, hidden.
        tree()->setCurrentItem(tree()->topLevelItem(0));
        // Issue 1 has no cover of its own in this folder, which only has 0 and 5, so 0.jpg is
        // shown. Issue 5's node then shows cover 5.
        auto* cover = child<QLabel>(form_.get(), "Image_Magazine");
        QVERIFY(cover->isVisible());
        QVERIFY(sameCover(cover, 0));
        // Selecting an issue hides the article without clearing it: the text state and the title
        // edit still hold article 100.
        QCOMPARE(form_->currentMatnHtml(), markup);
        QCOMPARE(child<QLineEdit>(form_.get(), "Edit_Title")->text(), QStringLiteral("Wide World"));
        QVERIFY(!child<QWidget>(form_.get(), "AdvToolBar_MSearch")->isEnabled());
        QVERIFY(child<QWidget>(form_.get(), "AdvToolBar1")->isEnabled());
        tree()->setCurrentItem(tree()->topLevelItem(2));
        QVERIFY(sameCover(cover, 5));
        QVERIFY(messages_.isEmpty());
    }

    // "WORLD" matches regardless of case, once in the title and twice in the text, which is the 3
    // in the message.
    void findMarksCountsAndClears()
    {
        select(100);
        auto* edit = child<QLineEdit>(form_.get(), "AdvEdit_SearchCurrentText");
        edit->setText(QStringLiteral("WORLD"));
        QTest::keyClick(edit, Qt::Key_Return); // Enter acts as the highlight button
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_.first(),
                 QStringLiteral(
                     "تعداد موارد يافته شده: 3\n\rموارد يافته شده با رنگ متمايز مشخص شده اند"));
        // Marks wrap the found letters in elements styled styleSearchSelected1. This holds for the
        // title as well as the text.
        QVERIFY(pageHtml("Title").contains(QStringLiteral("styleSearchSelected1")));
        // The marks keep the article's own letters.
        QCOMPARE(pageText("Title"), QStringLiteral("Wide World"));
        // innerText is unchanged by marking, so the marks only wrap letters and never replace
        // them.
        QCOMPARE(pageText("Matn"), QStringLiteral("Hello World\nthe world"));

        // Clear takes the marks out of title and author too.
        child<QToolButton>(form_.get(), "AdvGlowButton_Search1")->click();
        QVERIFY(!pageHtml("Matn").contains(QStringLiteral("span")));
        QVERIFY(!pageHtml("Title").contains(QStringLiteral("span")));
        QCOMPARE(pageText("Title"), QStringLiteral("Wide World"));

        // A term found nowhere is reported so, after an earlier find that marked the author.
        edit->setText(QStringLiteral("ali"));
        child<QToolButton>(form_.get(), "AdvGlowButton_Search2")->click();
        QVERIFY(pageHtml("Autor").contains(QStringLiteral("styleSearchSelected1")));
        messages_.clear();
        edit->setText(QStringLiteral("نیست"));
        child<QToolButton>(form_.get(), "AdvGlowButton_Search2")->click();
        QCOMPARE(messages_, QStringList{QStringLiteral("عبارت موردنظر در متن یافته نشد")});
        // The unsuccessful find also removes the author mark left by the earlier one, across the
        // whole MainBody.
        QVERIFY(!pageHtml("MainBody").contains(QStringLiteral("styleSearchSelected1")));
        // The term is still in the edit, and article 1 lacks it too, so the same not-found message
        // comes again for a different article.
        select(1);
        messages_.clear();
        child<QToolButton>(form_.get(), "AdvGlowButton_Search2")->click();
        QCOMPARE(messages_, QStringList{QStringLiteral("عبارت موردنظر در متن یافته نشد")});
    }

    void fontFailureKeepsStateInStep()
    {
        select(1);
        auto* size = child<QComboBox>(form_.get(), "JvFSizeComboBox1");
        // Setting the edit text alone triggers the font step, and the non-integer size is reported
        // at once.
        size->setEditText(QStringLiteral("12.5"));
        QCOMPARE(messages_, QStringList{QStringLiteral("''12.5'' is not a valid integer value")});
        messages_.clear();

        // Selecting another article still fails on the font, but page, text state and details
        // strip all describe the new article.
        select(100);
        QCOMPARE(messages_, QStringList{QStringLiteral("''12.5'' is not a valid integer value")});
        QCOMPARE(child<QLineEdit>(form_.get(), "Edit_Title")->text(), QStringLiteral("Wide World"));
        QVERIFY(form_->currentMatnHtml().contains(QStringLiteral("World")));

        // The find stops at the font step: no marks, no count.
        messages_.clear();
        child<QLineEdit>(form_.get(), "AdvEdit_SearchCurrentText")
            ->setText(QStringLiteral("world"));
        // Find runs the font step before marking, so the failure stops it before any count message
        // or span.
        child<QToolButton>(form_.get(), "AdvGlowButton_Search2")->click();
        QCOMPARE(messages_, QStringList{QStringLiteral("''12.5'' is not a valid integer value")});
        QVERIFY(!pageHtml("Matn").contains(QStringLiteral("span")));
        // Restores the size later tests expect. The unchanged count of one message shows that "18"
        // is accepted silently.
        size->setEditText(QStringLiteral("18"));
        QVERIFY(messages_.size() == 1);
    }

    void searchDialogOpensHit()
    {
        // The host lets the dialog act on this main form when a hit is opened.
        app::MainFormSearchHost host(*form_);
        search::TSearchListForm dialog(form_->connection(), host, form_.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // One entry per issue number from 1 to 5. Issues 3 and 4, folded into issue 2's node in
        // the tree, read "---" here.
        auto* issues = child<QComboBox>(&dialog, "ComboBox_Mags");
        QStringList rows;
        for (int i = 0; i < issues->count(); ++i)
            rows << issues->itemText(i);
        QCOMPARE(rows, (QStringList{QStringLiteral("مجله شماره 1"),
                                    QStringLiteral("مجله شماره 2 و 3 و 4"), QStringLiteral("---"),
                                    QStringLiteral("---"), QStringLiteral("مجله شماره 5")}));

        // Enter in the term edit searches; hits come in No1, title order.
        auto* term = child<QLineEdit>(&dialog, "Edit_Search");
        term->setText(QString());
        // Enter searches. An empty term matches every row that has a value, the issueless row 50
        // included: 8 standard rows plus it make 9.
        QTest::keyClick(term, Qt::Key_Return);
        archive::DataSet& hits = dialog.searchDataSet();
        QCOMPARE(hits.RecordCount(), 9); // every row with a value, the one without an issue too
        QList<int> order;
        // Records are numbered from 1 in the data set's cursor.
        for (int r = 1; r <= hits.RecordCount(); ++r) {
            hits.SetRecNo(r);
            order << hits.FieldByName(QStringLiteral("No1")).AsInteger();
        }
        QVERIFY(std::is_sorted(order.begin(), order.end()));

        term->setText(QStringLiteral("world"));
        QTest::keyClick(term, Qt::Key_Return);
        // Only article 100 contains "world", in its title and text alike, so one record.
        QCOMPARE(hits.RecordCount(), 1);
        QVERIFY(messages_.isEmpty());
        // Opening the hit selects article 100 in the main form and copies the term into its find
        // edit. It then runs the find, which gives the same count-3 message, and hides the dialog.
        dialog.Btn_ViewClick();
        QCOMPARE(key(tree()->currentItem()), 100);
        QCOMPARE(messages_,
                 QStringList{QStringLiteral(
                     "تعداد موارد يافته شده: 3\n\rموارد يافته شده با رنگ متمايز مشخص شده اند")});
        QVERIFY(pageHtml("Matn").contains(QStringLiteral("styleSearchSelected1")));
        QCOMPARE(child<QLineEdit>(form_.get(), "AdvEdit_SearchCurrentText")->text(),
                 QStringLiteral("world"));
        QVERIFY(!dialog.isVisible());

        // Shown again, it keeps its term and hits.
        dialog.show();
        QCOMPARE(term->text(), QStringLiteral("world"));
        QCOMPARE(hits.RecordCount(), 1);
        dialog.hide();
    }

    // The second show must skip the first-show work: no splash, no 1.5 s pause, and the same tree
    // item pointers.
    void firstShowRunsOnce()
    {
        const int issues = tree()->topLevelItemCount();
        const QTreeWidgetItem* firstIssue = tree()->topLevelItem(0);
        select(1);
        // Counts LogoForm windows shown from here until the spy is destroyed at the end of this
        // test.
        ShowSpy splashes(QStringLiteral("LogoForm"));
        QElapsedTimer timer;
        timer.start();
        form_->hide();
        form_->show();
        QVERIFY(timer.elapsed() < 1500); // no splash pause again
        QCOMPARE(splashes.count, 0);
        // The same nodes: the catalogue was not built again.
        QCOMPARE(tree()->topLevelItemCount(), issues);
        QCOMPARE(tree()->topLevelItem(0), firstIssue);
        QCOMPARE(key(tree()->currentItem()), 1);
    }

    // Only right presses and releases on the page's input widget are dropped. A right
    // double-click, a left press and right presses on the tree or the title edit all pass.
    void rightButtonFilter_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("dropped");
        const int press = QEvent::MouseButtonPress, release = QEvent::MouseButtonRelease,
                  dbl = QEvent::MouseButtonDblClick;
        QTest::newRow("page, right press") << "page" << press << int(Qt::RightButton) << true;
        QTest::newRow("page, right release") << "page" << release << int(Qt::RightButton) << true;
        QTest::newRow("page, right double-click") << "page" << dbl << int(Qt::RightButton) << false;
        QTest::newRow("page, left press") << "page" << press << int(Qt::LeftButton) << false;
        QTest::newRow("tree, right press") << "tree" << press << int(Qt::RightButton) << false;
        QTest::newRow("details, right release")
            << "strip" << release << int(Qt::RightButton) << false;
    }

    void rightButtonFilter()
    {
        QFETCH(QString, target);
        QFETCH(int, type);
        QFETCH(int, button);
        QFETCH(bool, dropped);
        select(1);
        // The view is passed as the page the hook guards. The receiver is either its inner input
        // widget or a widget outside it.
        QWidget* view = page();
        QWidget* receiver = target == QLatin1String("page") ? page()->inputWidget()
                            : target == QLatin1String("tree")
                                ? static_cast<QWidget*>(tree())
                                : child<QWidget>(form_.get(), "Edit_Title");
        QVERIFY(receiver);
        QMouseEvent event(QEvent::Type(type), QPointF(5, 5), QPointF(5, 5), Qt::MouseButton(button),
                          Qt::MouseButtons(button), Qt::NoModifier);
        // Called directly first: the hook's return value alone says whether it drops the event.
        QCOMPARE(app::BrowserMouseHook(receiver, &event, view), dropped);
        // Delivered as the toolkit delivers it: the application's filter comes before the
        // receiver's own, which sees only what passed.
        ArrivalSpy arrived(receiver, QEvent::Type(type));
        QApplication::sendEvent(receiver, &event);
        QCOMPARE(arrived.count, dropped ? 0 : 1);
    }

    // Right-button presses and releases never reach the page; a context menu asked for from the
    // keyboard does, and shows only what fits a read-only page.
    void pageContextMenu()
    {
        // A right double-click reaches the page (rightButtonFilter), which may have opened its
        // menu.
        QTest::qWait(300);
        // Any menu the right double-click opened would otherwise be found by visibleMenu in the
        // checks below.
        while (QMenu* left = visibleMenu())
            left->close();
        select(100);
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        form_->focusPage(); // the keyboard's menu is for the page that has the focus
        QWidget* input = page()->inputWidget();
        QVERIFY(input);
        // Capture-phase listeners count every contextmenu event in body.dataset.menus and flag any
        // right mousedown. The script ends in true so toBool shows it ran.
        QVERIFY(
            pageScript(
                QStringLiteral(
                    "document.addEventListener('contextmenu', () => document.body.dataset.menus ="
                    " Number(document.body.dataset.menus || 0) + 1, true);"
                    "document.addEventListener('mousedown', e => { if (e.button == 2)"
                    " document.body.dataset.right = 'yes'; }, true); true"))
                .toBool());
        // Reads as "menus:right", for example "0:no" before anything arrives, or "1:no" after one
        // keyboard menu.
        const QString state = QStringLiteral(
            "(document.body.dataset.menus || '0') + ':' + (document.body.dataset.right || 'no')");

        // A right click, and the menu request the toolkit adds to a right press.
        const QPoint at(40, 40);
        // The click and the mouse-origin request must produce neither a page contextmenu nor a
        // right mousedown, and no menu.
        QTest::mouseClick(input, Qt::RightButton, {}, at);
        QContextMenuEvent mouseRequest(QContextMenuEvent::Mouse, at, input->mapToGlobal(at));
        QApplication::sendEvent(input, &mouseRequest);
        QTest::qWait(500);
        QCOMPARE(pageScript(state).toString(), QStringLiteral("0:no"));
        QVERIFY(!visibleMenu());

        // The menu key: the toolkit asks for a menu, then the key goes to the page.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, input->mapToGlobal(at));
        QApplication::sendEvent(input, &request);
        QVERIFY(!visibleMenu());
        QTest::keyClick(input, Qt::Key_Menu);
        QTRY_COMPARE(pageScript(state).toString(), QStringLiteral("1:no"));
        QTRY_VERIFY(visibleMenu());
        QStringList entries;
        for (QAction* action : visibleMenu()->actions())
            entries << action->text();
        // Exactly two entries and nothing else, whatever the engine's default menu would hold.
        QCOMPARE(entries, (QStringList{QStringLiteral("کپی"), QStringLiteral("انتخاب همه")}));
        visibleMenu()->close();
        QTRY_VERIFY(!visibleMenu());

        // Shift+F10 is the other keyboard path. It must raise the count to 2 and open the menu
        // again.
        QTest::keyClick(input, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_COMPARE(pageScript(state).toString(), QStringLiteral("2:no"));
        QTRY_VERIFY(visibleMenu());
        visibleMenu()->close();
        QTRY_VERIFY(!visibleMenu());
    }

    // The symbols string lists "+"-separated parts. The expected group is the zero-based position
    // of the ir layout among the layout parts, ignoring "pc" and "inet". "pc+us+ir:2+..." gives us
    // 0 and ir 1, so 1; with no ir part the answer is -1.
    void keyboardLayoutSymbols_data()
    {
        QTest::addColumn<QString>("symbols");
        QTest::addColumn<int>("group");
        QTest::newRow("second layout") << "pc+us+ir:2+inet(evdev)" << 1;
        QTest::newRow("first layout") << "pc+ir+us:2+inet(evdev)" << 0;
        QTest::newRow("variant") << "pc+us+ir(pes_keypad):2+inet(evdev)" << 1;
        QTest::newRow("none") << "pc+us+de:2+inet(evdev)" << -1;
    }

    void keyboardLayoutSymbols()
    {
        QFETCH(QString, symbols);
        QFETCH(int, group);
        QCOMPARE(app::KeyboardLayoutSwitcher::persianGroupFromSymbols(symbols), group);
    }

    void windowToggle()
    {
        // The icon's cache key identifies which picture is shown, so a change in it shows the
        // picture was swapped.
        auto* toggle = child<QToolButton>(form_.get(), "AdvGlowButton1");
        const qint64 maximizedIcon = toggle->icon().cacheKey();
        select(100);
        ShowSpy splashes(QStringLiteral("LogoForm"));
        toggle->click();
        QTRY_VERIFY(!form_->isMaximized());
        QVERIFY(toggle->icon().cacheKey() != maximizedIcon);
        QCOMPARE(tree()->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(pageText("Title"), QStringLiteral("Wide World"));
        toggle->click();
        QTRY_VERIFY(form_->isMaximized());
        QCOMPARE(toggle->icon().cacheKey(), maximizedIcon);
        // Restored by other means: the picture stays; the next toggle acts on the real state.
        form_->showNormal();
        QTRY_VERIFY(!form_->isMaximized());
        QCOMPARE(toggle->icon().cacheKey(), maximizedIcon);
        toggle->click();
        QTRY_VERIFY(form_->isMaximized());
        QCOMPARE(splashes.count, 0); // the first-show work does not run again
        QVERIFY(messages_.isEmpty());
    }

    void skinsAndRibbon()
    {
        auto* skins = child<QComboBox>(form_.get(), "ComboBox1");
        // Five skins, with the first selected at start. Its ribbon sheet is kept as "blue" to
        // check the return to it.
        QCOMPARE(skins->count(), 5);
        QCOMPARE(skins->currentIndex(), 0);
        auto* ribbon = child<app::Ribbon>(form_.get(), "AdvToolBarPager1");
        const QString blue = ribbon->styleSheet();
        QList<QString> sheets;
        for (int entry = 0; entry < 5; ++entry) {
            skins->setCurrentIndex(entry);
            // setCurrentIndex alone does not emit activated, which is the signal a user's pick
            // gives; the test emits it itself.
            Q_EMIT skins->activated(entry);
            sheets << ribbon->styleSheet();
            // The panel must follow every skin change exactly, with the same style sheet as the
            // ribbon.
            QCOMPARE(child<QWidget>(form_.get(), "AdvPanel1")->styleSheet(), ribbon->styleSheet());
        }
        QCOMPARE(sheets.first(), blue);
        // A QSet of the five sheets must keep all five: every skin gives a style sheet of its own.
        QCOMPARE(QSet<QString>(sheets.begin(), sheets.end()).size(), 5); // five distinct skins
        skins->setCurrentIndex(0);
        Q_EMIT skins->activated(0);
        QCOMPARE(ribbon->styleSheet(), blue);

        // Collapsing leaves only the tab row's height, and expanding restores the full height.
        ribbon->setCollapsed(true);
        QCOMPARE(ribbon->height(), app::Ribbon::TabRowHeight);
        ribbon->setCollapsed(false);
        QCOMPARE(ribbon->height(), app::Ribbon::FullHeight);
    }

    // Entries 0 and 2 are the Office styles without Metro. Entries 3 and 4 turn Metro on with the
    // custom style, light with the palette's highlight colour and dark with the colour the row
    // gives. -1, no entry, falls back to custom with Metro off.
    void skinSwitch_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("metro");
        QTest::addColumn<int>("style");
        QTest::addColumn<QColor>("metroColour");
        using S = app::FormStyler::Style;
        QTest::newRow("Office 2010 Blue") << 0 << false << int(S::Office2010Blue) << QColor();
        QTest::newRow("Office 2010 Black") << 2 << false << int(S::Office2010Black) << QColor();
        QTest::newRow("Metro Light")
            << 3 << true << int(S::Custom) << QApplication::palette().color(QPalette::Highlight);
        QTest::newRow("Metro Dark") << 4 << true << int(S::Custom) << QColor(255, 0, 255);
        QTest::newRow("none selected") << -1 << false << int(S::Custom) << QColor();
    }

    void skinSwitch()
    {
        QFETCH(int, entry);
        QFETCH(bool, metro);
        QFETCH(int, style);
        QFETCH(QColor, metroColour);
        app::Skins skins;
        skins.select(4); // Metro on before, so every row shows the reset
        skins.select(entry);
        QCOMPARE(skins.styler().Metro, metro);
        QCOMPARE(int(skins.styler().style), style);
        // Colour and Metro style are checked only on Metro rows; on the others their values are
        // not part of the expectation.
        if (metro) {
            QCOMPARE(skins.styler().MetroColor, metroColour);
            QCOMPARE(skins.styler().metroStyle, entry == 4 ? app::FormStyler::MetroStyle::Dark
                                                           : app::FormStyler::MetroStyle::Light);
        }
    }

    void floatingGroup()
    {
        auto* group = child<app::RibbonGroup>(form_.get(), "AdvToolBar2");
        const QRect home = group->geometry();
        // Floating makes the group a visible top-level window at the given point.
        group->setFloating(true, QPoint(300, 300));
        QVERIFY(group->isWindow());
        QVERIFY(group->isVisible());
        // Docking back must restore both the exact geometry and the parent page, AdvPage1.
        group->setFloating(false);
        QVERIFY(!group->isWindow());
        QCOMPARE(group->geometry(), home);
        QCOMPARE(group->parentWidget()->objectName(), QStringLiteral("AdvPage1"));
    }

    // A long read shows the splash with a line that reading goes on, kept painted; a click on
    // the splash ends the read and the start, quickly and without a message.
    void longReadShowsSplashAndCanBeEnded()
    {
        ProgramFolder folder(standardRows());
        const QString helper = folder.path() + QStringLiteral("kavresh-jet-reader");
        QFile::remove(helper);
        {
            QFile script(helper);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // A table, then one row every 50 ms for ever: never stalled, never done.
            script.write(
                "#!/bin/sh\nprintf 'KVJR\\003T\\001\\000t\\001\\000\\001\\002\\000Id'\n"
                "while :; do printf 'R\\001\\001\\0\\0\\0\\0\\0\\0\\0'; sleep 0.05; done\n");
        }
        // Owner execute permission lets the form start the script as its reader.
        QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QString shownText;
        int repaints = 0;
        // The probe can only act while TMainForm's constructor is reading, so the constructor must
        // keep running timer events during its read. The probe is stopped as soon as the
        // constructor returns.
        QTimer probe;
        probe.setInterval(100);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // Only a visible splash with a visible ReadingStatus line is looked at; every
                // other top-level widget is skipped.
                if (w->objectName() != QStringLiteral("LogoForm") || !w->isVisible())
                    continue;
                const auto* status = w->findChild<QLabel*>(QStringLiteral("ReadingStatus"));
                if (status == nullptr || !status->isVisible())
                    continue;
                // Changes are counted from the first text seen, so the initial text itself is not
                // counted as a repaint.
                if (!shownText.isEmpty() && status->text() != shownText)
                    ++repaints;
                shownText = status->text();
                if (repaints >= 2) // the seconds went on twice
                    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, 20));
            }
        });
        probe.start();
        QElapsedTimer timer;
        timer.start();
        TMainForm form(folder.path());
        probe.stop();
        // On failure the message shows the elapsed milliseconds.
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(form.startEnded());
        QVERIFY2(shownText.startsWith(QStringLiteral("در حال خواندن بایگانی")),
                 qPrintable(shownText));
        QVERIFY(messages_.isEmpty());
        // The ended start must leave the archive closed, with no message shown.
        QVERIFY(!form.connection().Connected());
    }

    // The window comes up before the long texts are stored. Damage found in them afterwards is
    // said once with the message the start would have given, and the text is never shown.
    void textsDamagedAfterTheWindowCameUp()
    {
        ProgramFolder folder(rowsWithLongText());
        const QString archive = folder.path() + QStringLiteral("DB/Kavresh.mdb");
        QTemporaryDir scripts;
        // The helper sends every row, then prints one line to stderr and exits with status 4
        // instead of sending the long text.
        QVERIFY(holdLongTexts(folder, scripts.path(),
                              "echo 'kavresh-jet-reader: a long value is broken' >&2; exit 4"));

        TMainForm form(folder.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The catalogue is complete before the failure: three issue nodes, as with the standard
        // rows.
        QCOMPARE(form.findChild<QTreeWidget*>(QStringLiteral("JvTreeView1"))->topLevelItemCount(),
                 3);
        // The reader's own name prefix is stripped from its stderr line, leaving only the words
        // after it in parentheses.
        const QString expected =
            QStringLiteral("Cannot open the archive \"%1\": the file is damaged (a long value is "
                           "broken)")
                .arg(archive);
        // Exactly one message arrives without any selection being made.
        QTRY_COMPARE(messages_, QStringList{expected});
        auto* t = form.findChild<QTreeWidget*>(QStringLiteral("JvTreeView1"));
        // Selecting the damaged article reports the same text a second time. Its 3000 letters must
        // still never reach MainBody, checked through a run of 100.
        t->setCurrentItem(articleNode(t, 300));
        QTRY_COMPARE(messages_.size(), 2);
        QCOMPARE(messages_.last(), expected);
        auto* browser = form.findChild<viewer::PageBrowser*>(QStringLiteral("WebBrowser1"));
        QVERIFY(!browser->innerText(QStringLiteral("MainBody"))
                     .value_or(QString())
                     .contains(QString(100, QChar(u'ب'))));
    }

    // A press that assistive technology posts while a selection waits for a long text still
    // loading runs once the selection is over, not inside it: the command sees the tree and the
    // page agree.
    void busPressDuringAWaitRunsAfterIt()
    {
        ProgramFolder folder(rowsWithLongText());
        QTemporaryDir scripts;
        // Well within the loader's 5 s stall limit, which counts from the texts' release at
        // the catalogue's build: a pause of 5 s ran into it on a busy machine.
        QVERIFY(holdLongTexts(folder, scripts.path(), "sleep 3"));

        TMainForm form(folder.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* t = form.findChild<QTreeWidget*>(QStringLiteral("JvTreeView1"));
        auto* title = form.findChild<QLineEdit*>(QStringLiteral("Edit_Title"));
        auto* about = form.findChild<QToolButton*>(QStringLiteral("AdvGlowButton5"));
        QVERIFY(t && title && about);
        QStringList seen; // what the command saw: the tree's article and the page's title
        // The command records what it sees: the current node's key and the title edit's text.
        QObject::connect(about, &QToolButton::clicked,
                         [&] { seen << QString::number(key(t->currentItem())) << title->text(); });
        // Pressed at the first moment events run inside the selection: while it waits for the
        // text (which comes 3 s after the rows, about a second after the window is up, past the
        // splash's 2 s), or else while it waits for the page.
        bool pressed = false;
        // Fires once, at the first 20 ms tick that gets to run. That tick can only come while
        // setCurrentItem below is still waiting.
        QTimer press;
        press.setInterval(20);
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (pressed)
                return;
            pressed = true;
            // The press goes through the accessibility action interface, as the bus sends it, not
            // through a click on the widget.
            QAccessibleInterface* button = QAccessible::queryAccessibleInterface(about);
            QVERIFY(button && button->actionInterface());
            button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        });
        press.start();
        t->setCurrentItem(articleNode(t, 300));
        // Checked right after the selection returns. If the tick never ran inside it, the test
        // would prove nothing.
        QVERIFY2(pressed, "no event ran inside the selection: the test shows nothing");
        // The command ran after the selection, not inside it, so it sees article 300 and its own
        // title.
        QTRY_COMPARE(seen, (QStringList{QStringLiteral("300"), QStringLiteral("بلند")}));
        QVERIFY(messages_.isEmpty());
    }

    // The bus's action on a node of the catalogue selects that node and shows it, whichever
    // issue it stands in: not the row of the node's place among its siblings, counted from the
    // top of the tree.
    void busActionSelectsItsNode()
    {
        QTreeWidget* t = tree();
        // With only issue 5 expanded, its articles come right after its node in the accessible
        // child list.
        t->collapseAll();
        QTreeWidgetItem* issue5 = t->topLevelItem(t->topLevelItemCount() - 1);
        issue5->setExpanded(true);
        t->setCurrentItem(issue5);
        QAccessibleInterface* treeIface = QAccessible::queryAccessibleInterface(t);
        QVERIFY(treeIface);
        // Issue 5's articles follow its node, in order.
        const QList<int> articles{5, 6, 7, 12, 100};
        int issueRow = -1;
        // The issue's accessible row is found by matching names, not by counting tree nodes.
        for (int i = 0; i < treeIface->childCount() && issueRow < 0; ++i)
            if (treeIface->child(i)->text(QAccessible::Name) == issue5->text(0))
                issueRow = i;
        QVERIFY(issueRow >= 0);
        for (int k = 0; k < articles.size(); ++k) {
            // The k-th row after the issue is its k-th article, in the order 5, 6, 7, 12, 100.
            QAccessibleInterface* node = treeIface->child(issueRow + 1 + k);
            QVERIFY(node && node->actionInterface());
            node->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            QTRY_COMPARE(key(t->currentItem()), articles[k]);
            QList<int> selected;
            for (const QTreeWidgetItem* item : t->selectedItems())
                selected << key(item);
            // The node must be the only selected item, not one added to an earlier selection.
            QCOMPARE(selected, QList<int>{articles[k]});
            // The title edit shows the node text before " - ": "Wide World - Ali" gives "Wide
            // World", and article 5's text ending in " - " gives its bare title.
            QTRY_COMPARE(child<QLineEdit>(form_.get(), "Edit_Title")->text(),
                         t->currentItem()->text(0).section(QStringLiteral(" - "), 0, 0));
        }
        QVERIFY(messages_.isEmpty());
    }

    void missingArchive()
    {
        ProgramFolder folder(standardRows());
        folder.removeArchive();
        TMainForm form(folder.path());
        // The constructor itself reports the missing archive, once, naming Kavresh.mdb.
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(messages_.first().contains(QStringLiteral("Kavresh.mdb")),
                 qPrintable(messages_.first()));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(messages_.size(), 1); // the first show does nothing
        QCOMPARE(form.findChild<QTreeWidget*>(QStringLiteral("JvTreeView1"))->topLevelItemCount(),
                 0);
        auto* browser = form.findChild<viewer::PageBrowser*>(QStringLiteral("WebBrowser1"));
        QVERIFY(!browser->isVisible());
        // No article can be selected: the article groups stay disabled, the others work.
        const QList<std::pair<const char*, bool>> groups = {
            {"AdvToolBar_Font", false},  {"AdvToolBar_MSearch", false},
            {"AdvToolBar_Print", false}, {"AdvToolBar1", true},
            {"AdvToolBar_FView", true},  {"AdvToolBar_Appearance", true},
            {"AdvToolBar2", true}};
        for (const auto& [name, enabled] : groups)
            QVERIFY2(child<QWidget>(&form, name)->isEnabled() == enabled, name);
        // Nothing installed: a right press over this window's page goes on to it.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        // With no archive opened, a right press sent to this form's view arrives, where the
        // filtered page would have dropped it.
        ArrivalSpy arrived(browser->view(), QEvent::MouseButtonPress);
        QApplication::sendEvent(browser->view(), &press);
        QCOMPARE(arrived.count, 1);
    }

    void emptyArchiveAndLateFirstIssue()
    {
        {
            // No rows: no message, no issue nodes, and the emptyArchiveNote label shown in their
            // place.
            ProgramFolder folder({});
            TMainForm form(folder.path());
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QVERIFY(messages_.isEmpty());
            QCOMPARE(
                form.findChild<QTreeWidget*>(QStringLiteral("JvTreeView1"))->topLevelItemCount(),
                0);
            QVERIFY(form.findChild<QLabel*>(QStringLiteral("emptyArchiveNote"))->isVisible());
        }
        {
            // Issues 1 and 2 have no articles: the catalogue starts at issue 3.
            ProgramFolder folder({article(1, 3, QStringLiteral("سه"), Editor),
                                  article(2, 5, QStringLiteral("پنج"), Editor)});
            TMainForm form(folder.path());
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(u'\n')));
            auto* t = form.findChild<QTreeWidget*>(QStringLiteral("JvTreeView1"));
            QCOMPARE(t->topLevelItemCount(), 2);
            QCOMPARE(t->topLevelItem(0)->text(0), QStringLiteral("مجله شماره 3 و 4"));
            QCOMPARE(form.firstIssueNumber(), 3);
        }
    }

    // Access's "Encode Database": the demo archive encoded starts the reader as the plain one
    // does, every node and the newest issue's article text the same.
    void encodedDemoArchive()
    {
        // Each run builds a folder, replaces its archive with the demo, plain or encoded, and
        // starts a form on it. It returns every node text, issues and articles in tree order, plus
        // the newest issue's first article text.
        const auto start = [this](bool encoded) {
            ProgramFolder folder({});
            const QString archive = folder.path() + QStringLiteral("DB/Kavresh.mdb");
            QFile::remove(archive);
            const QString demo = QStringLiteral(KAVRESH_DEMO_ARCHIVE);
            // An immediately invoked lambda gives QVERIFY a void scope inside a lambda that
            // returns a QStringList. A failure is recorded but does not leave start.
            [&] {
                QVERIFY(encoded ? testsupport::encodeArchive(demo, archive)
                                : QFile::copy(demo, archive));
            }();
            TMainForm form(folder.path());
            form.show();
            [&] { QVERIFY(QTest::qWaitForWindowExposed(&form)); }();
            QStringList shown;
            const auto* t = form.findChild<QTreeWidget*>(QStringLiteral("JvTreeView1"));
            for (int i = 0; i < t->topLevelItemCount(); ++i) {
                shown << t->topLevelItem(i)->text(0);
                for (int j = 0; j < t->topLevelItem(i)->childCount(); ++j)
                    shown << t->topLevelItem(i)->child(j)->text(0);
            }
            const QTreeWidgetItem* last = t->topLevelItem(t->topLevelItemCount() - 1);
            // Opens the newest issue's first article by its issue number and node text, the same
            // call a search result uses.
            form.ShowATitle(key(last), last->child(0)->text(0));
            auto* browser = form.findChild<viewer::PageBrowser*>(QStringLiteral("WebBrowser1"));
            QString text;
            [&] {
                // Waits until Matn holds some text, since the page fills it asynchronously.
                QTRY_VERIFY(!(text = browser->innerText(QStringLiteral("Matn")).value_or(QString()))
                                 .isEmpty());
            }();
            return shown << text;
        };
        const QStringList plain = start(false);
        // More than one entry besides the text shows the plain demo actually loaded, so the
        // equality below compares real content.
        QVERIFY(plain.size() > 2);
        QCOMPARE(start(true), plain);
        QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(u'\n')));
    }

    void templateWithoutAuthor()
    {
        // A page template with no Autor element. The author must still reach the details strip,
        // with no message.
        const QString page =
            QStringLiteral("<html><body><div id=\"MainBody\"><h1 id=\"Title\"></h1><div "
                           "id=\"Matn\"></div></div></body></html>");
        ProgramFolder folder(standardRows(), {0}, page);
        TMainForm form(folder.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.ShowATitle(5, QStringLiteral("Wide World - Ali")));
        auto* browser = form.findChild<viewer::PageBrowser*>(QStringLiteral("WebBrowser1"));
        QCOMPARE(browser->innerText(QStringLiteral("Title")).value_or(QString()),
                 QStringLiteral("Wide World"));
        QVERIFY(browser->innerHtml(QStringLiteral("Matn"))
                    .value_or(QString())
                    .contains(QStringLiteral("World")));
        QCOMPARE(form.findChild<QLineEdit*>(QStringLiteral("Edit_author"))->text(),
                 QStringLiteral("Ali"));
        QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(u'\n')));
    }

    void failedFirstShowLeavesSplash()
    {
        // No cover images at all. The first show fails on 0.jpg with one message and leaves the
        // splash up.
        ProgramFolder folder(standardRows(), {}); // neither the newest cover nor 0.jpg
        TMainForm form(folder.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(messages_.first().contains(QStringLiteral("0.jpg")),
                 qPrintable(messages_.first()));
        QWidget* splash = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("LogoForm") && w->isVisible())
                splash = w;
        QVERIFY(splash);
        // A click on the splash hides it even after the failure.
        QTest::mouseClick(splash, Qt::LeftButton);
        QVERIFY(!splash->isVisible());
        // The splash is a top-level widget with no parent; the test deletes it itself once it is
        // hidden.
        delete splash;
    }

    void aboutBox()
    {
        app::TAboutForm about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // A fixed size with no window frame.
        QCOMPARE(about.size(), QSize(507, 216));
        QVERIFY(about.windowFlags() & Qt::FramelessWindowHint);
        // A picture opens its site on release and keeps the box open.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openedUrl");
        // Each picture label paired with the site it must open.
        const struct
        {
            QLabel* picture;
            const char* site;
        } pictures[] = {{about.image1(), app::TAboutForm::PeriodicalSite},
                        {about.image2(), app::TAboutForm::PublisherSite}};
        for (const auto& [picture, site] : pictures) {
            openedUrls_.clear();
            // A press alone opens nothing; only the release opens the site, and the box stays
            // open.
            QTest::mousePress(picture, Qt::LeftButton);
            QVERIFY(openedUrls_.isEmpty());
            QTest::mouseRelease(picture, Qt::LeftButton);
            QCOMPARE(openedUrls_, QList<QUrl>{QUrl(QString::fromLatin1(site))});
            QVERIFY(about.isVisible());
        }
        // Unset before the closing click so https links go back to the default handling.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        // A click on the box away from the pictures closes it.
        QTest::mouseClick(&about, Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(!about.isVisible());
    }

    void cleanupTestCase()
    {
        // The form goes first, while the presenter still records any message its teardown gives.
        // The presenter is cleared next, since its lambda points at this test object.
        form_.reset();
        guard::MessageBox::setPresenter({});
    }
};

// Creates the QApplication and runs every private slot above in declaration order.
QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"

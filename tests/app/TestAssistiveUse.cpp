// SPDX-License-Identifier: GPL-3.0-or-later
// What a reader who does not use the mouse, or who cannot see the screen, needs of the main
// window, the search dialog and the about box: names and roles for assistive technology,
// actions over the accessibility bus that return at once, and the keyboard.
#include "ArticleRows.h"
#include "ProgramFolder.h"
#include "UrlCollector.h"
#include "app/AboutForm.h"
#include "app/Application.h"
#include "app/Fonts.h"
#include "app/MainForm.h"
#include "app/MainFormSearchHost.h"
#include "app/Ribbon.h"
#include "guard/HeldCommands.h"
#include "guard/MessageBox.h"
#include "search/SearchListForm.h"
#include "viewer/PageBrowser.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

using testsupport::article;

using app::TMainForm;

namespace {

// This is the selector of the highlight spans that a search leaves in the article page.
// selectedMark and the F3 test count these spans by their order in the document.
const QString Mark = QStringLiteral("span.styleSearchSelected1");

// Finds a descendant by object name. A missing one stops the whole run with qFatal and names it,
// so a renamed control fails at once and no null is dereferenced later.
template <typename T> T* child(QWidget* window, const char* name)
{
    auto* w = window->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

// Returns the interface that assistive technology sees for an object. It stops the run when there
// is none, so callers use the result unchecked.
QAccessibleInterface* accessible(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        qFatal("no accessible interface");
    return iface;
}

// Widgets the keyboard can reach, less the parts of composite controls (the edit inside a combo
// box, the page engine's own input widget) that assistive technology reaches through them.
QList<QWidget*> interactiveWidgets(QWidget* window)
{
    QList<QWidget*> found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A widget counts only if it takes focus by Tab and belongs to this window itself; a
        // separate top-level window found under it is skipped.
        if (!(w->focusPolicy() & Qt::TabFocus) || w->window() != window)
            continue;
        bool part = false;
        // The walk goes up every ancestor, so a widget nested at any depth inside a combo box or a
        // web view is left out.
        for (QWidget* p = w->parentWidget(); p && !part; p = p->parentWidget())
            part = qobject_cast<QComboBox*>(p) || qobject_cast<QWebEngineView*>(p);
        if (!part)
            found << w;
    }
    return found;
}

QVariant evaluate(QWebEnginePage* page, const QString& script)
{
    QVariant result;
    bool done = false;
    // The script runs in the application world, apart from the page's own scripts. Its callback
    // comes on a later turn of the event loop, which is why the loop is spun below.
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    // qWaitFor runs the event loop for up to ten seconds. A page that never answers stops the run,
    // because the result would otherwise read as an empty variant.
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qFatal("the page did not answer a test probe");
    return result;
}

// The article with three marks of "world": in the title, early in the text and far below.
std::vector<tools::ArticleRow> rows()
{
    // The bold tag puts the text's first "World" inside markup. The 200 filler lines put the last
    // "the world" far below it, so moving to that mark has to scroll it into view.
    QString text = QStringLiteral("Hello <b>World</b>");
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("\r\nline %1").arg(i);
    text += QStringLiteral("\r\nthe world");
    // Only the first article holds "world". With three rows in all, a search over everything lists
    // exactly three hits.
    return {article(1, 1, QStringLiteral("Wide World"), QStringLiteral("Ali"), text),
            article(2, 2, QStringLiteral("یادداشت"), QStringLiteral("سردبیر")),
            article(3, 3, QStringLiteral("نامه"), QStringLiteral("خواننده"))};
}

} // namespace

// One main window, with its search dialog and about box, serves every test and is set up once in
// initTestCase. Because the tests share that state, each one puts back what it changed, such as
// combo indices, check states and shown windows.
class TestAssistiveUse final : public QObject
{
    Q_OBJECT

    QStringList messages_;
    // The folder is made from rows(), and the main form opens its path.
    std::unique_ptr<ProgramFolder> folder_;
    std::unique_ptr<TMainForm> form_;
    // The search dialog reaches the main form through this host. It is made after the form and
    // released before it.
    std::unique_ptr<app::MainFormSearchHost> host_;
    std::unique_ptr<search::TSearchListForm> searchDialog_;
    std::unique_ptr<app::TAboutForm> about_;

    // These accessors look up the catalogue tree, the article page and the find edit by name again
    // at each call.
    QTreeWidget* tree() { return child<QTreeWidget>(form_.get(), "JvTreeView1"); }
    viewer::PageBrowser* page() { return child<viewer::PageBrowser>(form_.get(), "WebBrowser1"); }
    QLineEdit* findEdit() { return child<QLineEdit>(form_.get(), "AdvEdit_SearchCurrentText"); }

    // Shows the article again, so its page holds no marks.
    void showArticleAfresh()
    {
        // The walk passes through the issue first, because setting the same current item twice
        // does not count as a change, and then the page would not be shown again.
        selectArticle(false);
        selectArticle(true);
    }

    void selectArticle(bool article)
    {
        // The first issue and its first article, which is the article of rows() that holds the
        // marks.
        QTreeWidgetItem* issue = tree()->topLevelItem(0);
        tree()->setCurrentItem(article ? issue->child(0) : issue);
    }

    // Index of the mark the page's selection covers, -1 for none.
    int selectedMark()
    {
        // A mark counts as selected only when the selection's text equals the mark's text and the
        // selection touches it, so a wider selection around it does not count. findIndex gives -1
        // when no mark qualifies.
        return evaluate(
                   page()->view()->page(),
                   QStringLiteral("Array.prototype.findIndex.call(document.querySelectorAll('%1'),"
                                  "function(e){var s=getSelection();return s.rangeCount>0&&"
                                  "s.toString()===e.textContent&&s.containsNode(e,true);})")
                       .arg(Mark))
            .toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Message boxes are caught in messages_ rather than shown, so tests can count them and no
        // modal box blocks a test.
        app::installFontSubstitutions();
        guard::MessageBox::setPresenter(
            [this](guard::MessageBox::Kind, const QString& text) { messages_ << text; });
        folder_ = std::make_unique<ProgramFolder>(rows());
        form_ = std::make_unique<TMainForm>(folder_->path());
        host_ = std::make_unique<app::MainFormSearchHost>(*form_);
        // The dialog is parented to the form and uses its connection. The form is then given both
        // dialogs, so its buttons open these same instances.
        searchDialog_ =
            std::make_unique<search::TSearchListForm>(form_->connection(), *host_, form_.get());
        about_ = std::make_unique<app::TAboutForm>(form_.get());
        form_->setSearchDialog(searchDialog_.get());
        form_->setAboutDialog(about_.get());
        form_->show();
        // Keys and focus go to the active window, so the form must be exposed and active before
        // any test presses a key.
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        QApplication::setActiveWindow(form_.get());
    }

    void init()
    {
        // Each test starts with no caught messages and with the article shown.
        messages_.clear();
        selectArticle(true);
    }

    void everyControlNamed_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("main window") << QStringLiteral("MainForm");
        QTest::newRow("search dialog") << QStringLiteral("SearchListForm");
        QTest::newRow("about box") << QStringLiteral("AboutForm");
    }

    void everyControlNamed()
    {
        QFETCH(QString, window);
        // Picks the window by the row's name; any name other than the two compared here falls to
        // the search dialog.
        QWidget* w = window == QLatin1String("MainForm") ? static_cast<QWidget*>(form_.get())
                     : window == QLatin1String("AboutForm")
                         ? static_cast<QWidget*>(about_.get())
                         : static_cast<QWidget*>(searchDialog_.get());
        // An empty list would pass the loop trivially, so finding no controls at all counts as a
        // failure.
        const QList<QWidget*> controls = interactiveWidgets(w);
        QVERIFY(!controls.isEmpty());
        for (QWidget* control : controls) {
            // Named, or labelled by a label (a combo box whose entry is empty).
            const QString name = accessible(control)->text(QAccessible::Name).trimmed();
            // A control passes with either a non-blank name or a label relation. A failure names
            // the control by object name and class.
            QVERIFY2(!name.isEmpty() ||
                         !accessible(control)->relations(QAccessible::Label).isEmpty(),
                     qPrintable(control->objectName() + " (" + control->metaObject()->className() +
                                ")"));
        }
    }

    void namesAndRoles_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        // Each row takes the control's object name as its tag. The description defaults to empty,
        // and an empty description is not checked.
        const auto row = [](const char* window, const char* control, QAccessible::Role role,
                            const QString& name, const QString& description = {}) {
            QTest::newRow(control) << QString::fromLatin1(window) << QString::fromLatin1(control)
                                   << int(role) << name << description;
        };
        using A = QAccessible;
        row("MainForm", "AdvGlowButton4", A::Button, QStringLiteral("جستجوی پیشرفته"),
            QStringLiteral(
                "جستجوی عنوان، متن و نویسنده در همه مجله‌ها"));
        row("MainForm", "AdvGlowButton_Search2", A::Button,
            QStringLiteral("علامت زدن در تمام متن"));
        row("MainForm", "agb_Bold", A::Button, QStringLiteral("پررنگ"));
        row("MainForm", "AdvGlowButton5", A::Button, QStringLiteral("درباره"));
        row("MainForm", "JvFontComboBox1", A::ComboBox, QStringLiteral("قلم"),
            QStringLiteral("نام قلم متن مقاله"));
        row("MainForm", "JvFSizeComboBox1", A::ComboBox, QStringLiteral("اندازه قلم"));
        row("MainForm", "ComboBox1", A::ComboBox, QStringLiteral("قالب منو"));
        row("MainForm", "AdvEdit_SearchCurrentText", A::EditableText, QStringLiteral("عبارت"),
            QStringLiteral("عبارت مورد جستجو"));
        row("MainForm", "Edit_No1", A::EditableText, QStringLiteral("شماره مجله"));
        row("MainForm", "JvTreeView1", A::Tree,
            QStringLiteral("فهرست مجله‌ها و مقاله‌ها"));
        row("SearchListForm", "Edit_Search", A::EditableText, QStringLiteral("عبارت مورد جستجو"));
        row("SearchListForm", "ComboBox_Mags", A::ComboBox, QStringLiteral("در مجله خاص"));
        row("SearchListForm", "CheckBox_Text", A::CheckBox, QStringLiteral("متن مقالات"));
        row("SearchListForm", "Btn_View", A::Button, QStringLiteral("مشاهده"));
        row("SearchListForm", "SMDBGrid1", A::Table, QStringLiteral("نتیجه جستجو"));
        // The about box's pictures have the role of links. Their description is the address they
        // open, the same constant that aboutPicturesLead expects to be opened.
        row("AboutForm", "Image1", A::Link, QStringLiteral("پایگاه اینترنتی مجله کاورش"),
            QString::fromLatin1(app::TAboutForm::PeriodicalSite));
        row("AboutForm", "Image2", A::Link, QStringLiteral("پایگاه اینترنتی انتشارات کاورش"),
            QString::fromLatin1(app::TAboutForm::PublisherSite));
    }

    void namesAndRoles()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QWidget* w = window == QLatin1String("MainForm") ? static_cast<QWidget*>(form_.get())
                     : window == QLatin1String("AboutForm")
                         ? static_cast<QWidget*>(about_.get())
                         : static_cast<QWidget*>(searchDialog_.get());
        QAccessibleInterface* iface = accessible(child<QWidget>(w, qPrintable(control)));
        QCOMPARE(int(iface->role()), role);
        const auto labels = iface->relations(QAccessible::Label);
        // A combo box with a label relation is checked another way. Its own name must be its
        // current text, and the expected caption is compared with the label's text, minus its
        // colon and blanks.
        if (role == QAccessible::ComboBox && !labels.isEmpty()) {
            // A labelled combo box is named by its entry; its label tells the caption.
            QCOMPARE(labels.first().first->text(QAccessible::Name).remove(u':').trimmed(), name);
            QCOMPARE(iface->text(QAccessible::Name),
                     child<QComboBox>(w, qPrintable(control))->currentText());
        } else {
            QCOMPARE(iface->text(QAccessible::Name), name);
        }
        // Rows without a description leave that text unchecked.
        if (!description.isEmpty())
            QCOMPARE(iface->text(QAccessible::Description), description);
    }

    void itemsNamedByTheirText()
    {
        // The catalogue's nodes.
        QAccessibleInterface* treeIface = accessible(tree());
        QStringList names;
        for (int i = 0; i < treeIface->childCount(); ++i)
            names << treeIface->child(i)->text(QAccessible::Name);
        // The caption that the tree shows for the first article must be among the names of the
        // tree's accessible children.
        const QString articleText = tree()->topLevelItem(0)->child(0)->text(0);
        QVERIFY2(names.contains(articleText), qPrintable(names.join('|')));

        // The grid's columns and rows, after a search that finds everything.
        search::TSearchListForm& dialog = *searchDialog_;
        // An empty search text finds all three articles of rows().
        child<QLineEdit>(&dialog, "Edit_Search")->clear();
        dialog.Btn_SearchClick();
        QAccessibleTableInterface* grid =
            accessible(child<QTableView>(&dialog, "SMDBGrid1"))->tableInterface();
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 3);
        QStringList columns;
        for (int c = 0; c < grid->columnCount(); ++c)
            columns << grid->cellAt(0, c)->tableCellInterface()->columnHeaderCells().value(0)->text(
                QAccessible::Name);
        QCOMPARE(columns, (QStringList{QStringLiteral("ش مجله"), QStringLiteral("عنوان"),
                                       QStringLiteral("نویسنده")}));
        QCOMPARE(grid->cellAt(1, 1)->text(QAccessible::Name), QStringLiteral("یادداشت"));
        // Row headers count from one, so the header of row index 1 tells 2.
        QCOMPARE(grid->cellAt(1, 0)->tableCellInterface()->rowHeaderCells().value(0)->text(
                     QAccessible::Name),
                 QStringLiteral("ردیف 2"));

        // A hit selected over the bus is the one the view button opens.
        grid->cellAt(2, 1)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        // The toggle may take effect later, hence the retry. The data set counts its records from
        // one, so row 2 is record 3.
        QTRY_COMPARE(child<QTableView>(&dialog, "SMDBGrid1")->currentIndex().row(), 2);
        QCOMPARE(dialog.searchDataSet().RecNo(), 3);
    }

    void busPressReturnsBeforeTheCommandRuns_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("modal"); // the window it opens, empty for a message
        QTest::newRow("advanced search") << "AdvGlowButton4"
                                         << "SearchListForm";
        QTest::newRow("about") << "AdvGlowButton5"
                               << "AboutForm";
        // The highlight row opens no window; it answers with a message box.
        QTest::newRow("highlight all") << "AdvGlowButton_Search2" << QString();
    }

    void busPressReturnsBeforeTheCommandRuns()
    {
        QFETCH(QString, button);
        QFETCH(QString, modal);
        // The find text gives the highlight command a word to mark.
        findEdit()->setText(QStringLiteral("world"));
        // Closes the modal window once it is up, remembering that it was.
        QString shown;
        // Every 20 ms the timer closes any modal window that is up and records its name in
        // `shown`, so a dialog opened by the press cannot block the test.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                shown = w->objectName();
                w->close();
            }
        });
        closer.start(20);

        QAccessibleInterface* iface =
            accessible(child<QToolButton>(form_.get(), qPrintable(button)));
        QVERIFY(iface->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        // doAction must come back before the command runs, so straight after it no window has been
        // seen and no message has been caught.
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The call came back before the command ran.
        QCOMPARE(shown, QString());
        QCOMPARE(messages_.size(), 0);
        // Once events run, the command shows either its single message or its window, which the
        // timer then records.
        if (modal.isEmpty())
            QTRY_COMPARE(messages_.size(), 1);
        else
            QTRY_COMPARE(shown, modal);
    }

    // The entry a client reads from a combo box (the item selected in its list), from the
    // first show on, after a choice and after typing, without the list ever opening.
    void combosTellTheirEntry_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("entry"); // empty: as the first show left it
        QTest::addColumn<QStringList>("told");
        // The first-show rows leave the box untouched. A typed size that matches no item selects
        // nothing, so the list tells no entry.
        QTest::newRow("skin at the first show")
            << "ComboBox1" << QString() << QStringList{"Office 2010 Blue"};
        QTest::newRow("size at the first show")
            << "JvFSizeComboBox1" << QString() << QStringList{"18"};
        QTest::newRow("skin chosen") << "ComboBox1"
                                     << "Metro Dark" << QStringList{"Metro Dark"};
        QTest::newRow("size typed, an item") << "JvFSizeComboBox1"
                                             << "24" << QStringList{"24"};
        QTest::newRow("size typed, no item") << "JvFSizeComboBox1"
                                             << "13" << QStringList{};
    }

    void combosTellTheirEntry()
    {
        QFETCH(QString, combo);
        QFETCH(QString, entry);
        QFETCH(QStringList, told);
        auto* box = child<QComboBox>(form_.get(), qPrintable(combo));
        const int startIndex = box->currentIndex();
        const QString startText = box->currentText();
        QAccessibleInterface* iface = accessible(box);
        // An editable box takes the text as typed; a fixed box is set to the item that has that
        // text.
        if (!entry.isEmpty()) {
            if (box->isEditable())
                box->setEditText(entry);
            else
                box->setCurrentIndex(box->findText(entry));
        }
        // Child 0 of the combo box's interface is its list. The selected cells of that table are
        // what a client reads as the entry.
        QAccessibleTableInterface* list = iface->child(0)->tableInterface();
        QStringList selected;
        for (int row = 0; row < list->rowCount(); ++row) {
            QAccessibleInterface* item = list->cellAt(row, 0);
            if (item->state().selected)
                selected << item->text(QAccessible::Name);
        }
        // The list stays closed the whole time, so the entry can be read without opening it.
        QVERIFY(!box->view()->isVisible());
        QCOMPARE(selected, told);
        // The box is put back, so later rows and tests see the state of the first show.
        if (box->isEditable())
            box->setEditText(startText);
        else
            box->setCurrentIndex(startIndex);
    }

    // A client's default action is a control's first: what the control is for, focus last.
    void firstActionIsTheControls_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QStringList>("actions");
        using A = QAccessibleActionInterface;
        // Each list is compared whole and in order, so an action that is added or moved fails the
        // row.
        QTest::newRow("button") << "MainForm"
                                << "AdvGlowButton4"
                                << QStringList{A::pressAction(), A::setFocusAction()};
        QTest::newRow("toggle button")
            << "MainForm"
            << "agb_Bold" << QStringList{A::toggleAction(), A::pressAction(), A::setFocusAction()};
        QTest::newRow("combo box")
            << "MainForm"
            << "ComboBox1"
            << QStringList{A::showMenuAction(), A::pressAction(), A::increaseAction(),
                           A::decreaseAction(), A::setFocusAction()};
        QTest::newRow("picture link")
            << "AboutForm"
            << "Image1" << QStringList{A::pressAction(), A::setFocusAction()};
    }

    void firstActionIsTheControls()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QStringList, actions);
        // Only the about box and the main form have rows here; any other window name is taken as
        // the main form.
        QWidget* w = window == QLatin1String("AboutForm") ? static_cast<QWidget*>(about_.get())
                                                          : static_cast<QWidget*>(form_.get());
        QCOMPARE(
            accessible(child<QWidget>(w, qPrintable(control)))->actionInterface()->actionNames(),
            actions);
    }

    void combosOverTheBus_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<int>("row");
        // Each row leaves at least one item after it, for the increase step below.
        QTest::newRow("skin") << "MainForm"
                              << "ComboBox1" << 3;
        QTest::newRow("size") << "MainForm"
                              << "JvFSizeComboBox1" << 7;
        QTest::newRow("issue list") << "SearchListForm"
                                    << "ComboBox_Mags" << 1;
    }

    void combosOverTheBus()
    {
        QFETCH(QString, window);
        QFETCH(QString, combo);
        QFETCH(int, row);
        const bool inDialog = window == QLatin1String("SearchListForm");
        // The search dialog is shown only for its own row, and it is hidden again at the end.
        if (inDialog) {
            searchDialog_->show();
            QVERIFY(QTest::qWaitForWindowExposed(searchDialog_.get()));
        }
        QWidget* w = inDialog ? static_cast<QWidget*>(searchDialog_.get()) : form_.get();
        auto* box = child<QComboBox>(w, qPrintable(combo));
        QVERIFY(box->count() > row + 1);
        // Starting from index 0 makes choosing `row` a change of index.
        box->setCurrentIndex(0);
        QList<int> activated;
        // activated fires only for a choice made as a user's; setCurrentIndex alone does not emit
        // it, so the list records just what the bus did.
        const auto c = connect(box, &QComboBox::activated, this, [&](int i) { activated << i; });
        QAccessibleInterface* iface = accessible(box);
        QAccessibleActionInterface* actions = iface->actionInterface();

        // Opened: the call returns, then the list shows.
        actions->doAction(QAccessibleActionInterface::showMenuAction());
        // The opening is posted, so the list shows only once events run.
        QTRY_VERIFY(box->view()->isVisible());
        QVERIFY(iface->state().expanded);

        // Chosen: the bus selects an item of the list; the box takes it and the list closes.
        QAccessibleInterface* list = iface->child(0);
        QVERIFY(list && list->tableInterface());
        QAccessibleInterface* item = list->tableInterface()->cellAt(row, 0);
        QCOMPARE(item->text(QAccessible::Name), box->itemText(row));
        item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_COMPARE(box->currentIndex(), row);
        QTRY_VERIFY(!box->view()->isVisible());
        // Choosing gives exactly one activation, and opening the list gives none.
        QCOMPARE(activated, QList<int>{row});
        QCOMPARE(iface->text(QAccessible::Value), box->itemText(row));

        // Moved: one item on and back, as the arrow keys do.
        actions->doAction(QAccessibleActionInterface::increaseAction());
        QTRY_COMPARE(box->currentIndex(), row + 1);
        actions->doAction(QAccessibleActionInterface::decreaseAction());
        QTRY_COMPARE(box->currentIndex(), row);
        // Each step over the bus counts as one activation, just as an arrow key would.
        QCOMPARE(activated, (QList<int>{row, row + 1, row}));
        disconnect(c);

        if (inDialog) {
            // The dialog's own choice of issue follows the bus, through the activation.
            QCOMPARE(searchDialog_->selectedIssueRow(), row);
            searchDialog_->hide();
        }
        box->setCurrentIndex(0);
        // The reset is emitted as activated too, so whatever the program does on a choice also
        // runs for item 0, and that must raise no message.
        Q_EMIT box->activated(0);
        QVERIFY(messages_.isEmpty());
    }

    // A client asking a combo box's state or value changes nothing: neither the item the
    // keyboard has reached in the open list, nor the entry's own item among equal ones.
    void askingAComboChangesNothing()
    {
        // This is a bare editable combo box with two equal "---" items at rows 1 and 3, so an
        // entry of "---" could match either one.
        QComboBox box;
        box.setEditable(true);
        box.addItems({"a", "---", "b", "---", "c"});
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QAccessibleInterface* iface = accessible(&box);
        const auto selectedRows = [&box] {
            QList<int> rows;
            for (const QModelIndex& i : box.view()->selectionModel()->selectedRows())
                rows << i.row();
            return rows;
        };
        // Index 3 is the second "---". Asking for the state must not move the selection back to
        // the first equal item at row 1.
        box.setCurrentIndex(3);
        QCOMPARE(selectedRows(), QList<int>{3});
        iface->state();
        QCOMPARE(selectedRows(), QList<int>{3});

        box.showPopup();
        QTRY_VERIFY(box.view()->isVisible());
        // In the open list, Down moves from row 3 to row 4 without choosing it. The questions that
        // follow must leave both the current row and the selection on row 4.
        QTest::keyClick(box.view(), Qt::Key_Down);
        QCOMPARE(box.view()->currentIndex().row(), 4);
        iface->state();
        iface->text(QAccessible::Value);
        QCOMPARE(box.view()->currentIndex().row(), 4);
        QCOMPARE(selectedRows(), QList<int>{4});
        box.hidePopup();
    }

    // A choice made in the list over the bus while the program waits is the entry afterwards,
    // though the screen reader asked the state and opened the list meanwhile.
    void busChoiceDuringAWaitIsTheEntry()
    {
        QComboBox box;
        box.addItems({"a", "b", "c", "d"});
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QAccessibleInterface* iface = accessible(&box);
        QAccessibleTableInterface* list = iface->child(0)->tableInterface();
        QVERIFY(list);
        {
            // While `wait` lives, neither the toggle nor the opening takes effect. After 100 ms of
            // running events, the box still holds index 0 and its list is still shut.
            const guard::Wait wait;
            list->cellAt(2, 0)->actionInterface()->doAction(
                QAccessibleActionInterface::toggleAction());
            iface->state();
            iface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
            QTest::qWait(100);
            QCOMPARE(box.currentIndex(), 0);
            QVERIFY(!box.view()->isVisible());
        }
        // After the wait ends, both requests come through in the order they were made: the index
        // becomes 2 first, then the list opens.
        QTRY_COMPARE(box.currentIndex(), 2);
        QTRY_VERIFY(box.view()->isVisible()); // the list opened after the choice, as asked
        box.hidePopup();
        // Closing the list keeps the choice that came through.
        QCOMPARE(box.currentIndex(), 2);
    }

    // The toolkit's own buttons in the search dialog (a check box's toggle, a push button's
    // press) act over the bus as commands from outside: not inside a wait, once after it.
    void toolkitButtonsWaitTheirTurn_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("action");
        QTest::newRow("check box")
            << "CheckBox_Title" << QAccessibleActionInterface::toggleAction();
        QTest::newRow("push button") << "Btn_Cancel" << QAccessibleActionInterface::pressAction();
    }

    void toolkitButtonsWaitTheirTurn()
    {
        QFETCH(QString, control);
        QFETCH(QString, action);
        searchDialog_->show();
        QVERIFY(QTest::qWaitForWindowExposed(searchDialog_.get()));
        auto* button = child<QAbstractButton>(searchDialog_.get(), qPrintable(control));
        // The check state is kept so it can be put back at the end, since tests share the dialog.
        const bool checked = button->isChecked();
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        {
            const guard::Wait wait;
            accessible(button)->actionInterface()->doAction(action);
            QTest::qWait(300); // longer than the toolkit's click by timer
            QCOMPARE(clicks.count(), 0);
            QCOMPARE(button->isChecked(), checked);
        }
        // After the wait the action arrives exactly once, and the further 200 ms show that it is
        // not repeated.
        QTRY_COMPARE(clicks.count(), 1);
        QTest::qWait(200);
        QCOMPARE(clicks.count(), 1);
        button->setChecked(checked);
        searchDialog_->hide();
    }

    void tabWalksTheRibbonRightToLeft()
    {
        // The form is made the active window again, because earlier tests showed and hid other
        // windows.
        QApplication::setActiveWindow(form_.get());
        form_->activateWindow();
        // The walk starts at the ribbon's collapse button. The sixteen Tab presses that follow are
        // recorded in order.
        QWidget* start = form_->findChild<app::Ribbon*>()->collapseButton();
        start->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(start->hasFocus());
        QStringList walked;
        for (int i = 0; i < 16; ++i) {
            // Each press goes to whichever widget holds focus at that moment, so the walk follows
            // the focus chain as a keyboard user would.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(walked,
                 (QStringList{"AdvGlowButton5", "ComboBox1", "AdvGlowButton1", "AdvGlowButton2",
                              "AdvGlowButton3", "AdvGlowButton4", "AdvEdit_SearchCurrentText",
                              "AdvGlowButton_Search1", "AdvGlowButton_Search2", "JvFontComboBox1",
                              "JvFSizeComboBox1", "agb_StrickOut", "agb_Underline", "agb_Italic",
                              "agb_Bold", "JvTreeView1"}));
        // Backtab from the tree goes back one step, to the last button of the ribbon.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("agb_Bold"));

        // The focused picture button shows it has the focus.
        auto* about = child<QToolButton>(form_.get(), "AdvGlowButton5");
        about->setFocus(Qt::TabFocusReason);
        // The grab taken with focus must differ from the grab taken after focus moves to the tree,
        // so the focus is actually drawn on the button.
        const QImage focused = about->grab().toImage();
        tree()->setFocus(Qt::TabFocusReason);
        QVERIFY(focused != about->grab().toImage());
    }

    void ctrlFGoesToTheFindEdit_data()
    {
        QTest::addColumn<bool>("article");
        QTest::addColumn<bool>("reached");
        QTest::newRow("article shown") << true << true;
        QTest::newRow("issue shown: nothing to find in") << false << false;
    }

    void ctrlFGoesToTheFindEdit()
    {
        QFETCH(bool, article);
        QFETCH(bool, reached);
        // With only an issue shown there is no page to search, so Ctrl+F must leave focus on the
        // tree and select nothing in the edit.
        selectArticle(article);
        findEdit()->setText(QStringLiteral("world"));
        tree()->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(tree()->hasFocus());
        QTest::keyClick(tree(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(findEdit()->hasFocus(), reached);
        // When the edit is reached, its whole text is selected, so typing replaces it.
        QCOMPARE(findEdit()->selectedText(), reached ? QStringLiteral("world") : QString());
        QCOMPARE(tree()->hasFocus(), !reached);
        QVERIFY(messages_.isEmpty());
    }

    void f3MovesBetweenMarks_data()
    {
        QTest::addColumn<QList<int>>("keys");  // +1 for F3, -1 for Shift+F3
        QTest::addColumn<QList<int>>("marks"); // the mark selected after each key
        // Moves wrap around the three marks. Going forward past the last mark returns to mark 0,
        // and going backward with no mark selected starts at the last one.
        QTest::newRow("forward, round") << QList<int>{1, 1, 1, 1} << QList<int>{0, 1, 2, 0};
        QTest::newRow("backward, round") << QList<int>{-1, -1, -1, -1} << QList<int>{2, 1, 0, 2};
        QTest::newRow("there and back") << QList<int>{1, 1, -1} << QList<int>{0, 1, 0};
    }

    void f3MovesBetweenMarks()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, marks);
        // A fresh page holds no marks. Return then marks all three, and no mark is selected yet.
        showArticleAfresh();
        findEdit()->setText(QStringLiteral("world"));
        findEdit()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(findEdit(), Qt::Key_Return);
        // Return answers with exactly one message, and the F3 presses below must add none.
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(selectedMark(), -1);
        for (int i = 0; i < keys.size(); ++i) {
            // Each key goes to wherever focus is after the previous press, which moves into the
            // page; the form takes the key when nothing has focus.
            QWidget* focus =
                QApplication::focusWidget() ? QApplication::focusWidget() : form_.get();
            QTest::keyClick(focus, Qt::Key_F3, keys[i] < 0 ? Qt::ShiftModifier : Qt::NoModifier);
            QCOMPARE(selectedMark(), marks[i]);
            // In view, in the focused page, where a screen reader reads the selection.
            QVERIFY(evaluate(page()->view()->page(),
                             QStringLiteral("var r=document.querySelectorAll('%1')[%2]"
                                            ".getBoundingClientRect();"
                                            "r.top>=0&&r.bottom<=window.innerHeight")
                                 .arg(Mark)
                                 .arg(marks[i]))
                        .toBool());
        }
        // In the end the focus rests on the page, either on its view or on the engine's input
        // widget.
        QTRY_VERIFY(page()->view()->hasFocus() || page()->inputWidget()->hasFocus());
        QCOMPARE(messages_.size(), 1);
    }

    void f3WithoutMarksOrArticle()
    {
        // No marks: nothing selected, nothing said.
        showArticleAfresh();
        // With no marks, F3 in the find edit selects nothing and raises no message.
        QTest::keyClick(findEdit(), Qt::Key_F3);
        QCOMPARE(selectedMark(), -1);
        // An issue's cover instead of a page: the keys do nothing.
        selectArticle(false);
        tree()->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(tree()->hasFocus());
        // With only an issue shown, Shift+F3 on the tree leaves focus where it was.
        QTest::keyClick(tree(), Qt::Key_F3, Qt::ShiftModifier);
        QVERIFY(tree()->hasFocus());
        QVERIFY(messages_.isEmpty());
    }

    void aboutPicturesLead_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("overTheBus");
        QTest::addColumn<QString>("site");
        const QString periodical = QString::fromLatin1(app::TAboutForm::PeriodicalSite);
        const QString publisher = QString::fromLatin1(app::TAboutForm::PublisherSite);
        // Each picture is tried both by keyboard and over the bus, and each must open its own
        // site.
        QTest::newRow("title, Enter") << "Image1" << false << periodical;
        QTest::newRow("emblem, Enter") << "Image2" << false << publisher;
        QTest::newRow("title, bus") << "Image1" << true << periodical;
        QTest::newRow("emblem, bus") << "Image2" << true << publisher;
    }

    void aboutPicturesLead()
    {
        QFETCH(QString, picture);
        QFETCH(bool, overTheBus);
        QFETCH(QString, site);
        UrlCollector collector;
        // https links go to the collector instead of a browser, and its open slot records each URL
        // it receives.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &collector, "open");
        app::TAboutForm& about = *about_;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QWidget* image = child<QWidget>(&about, qPrintable(picture));
        if (overTheBus) {
            accessible(image)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
            // Right after the bus call nothing has been opened yet, because the press is handled
            // on a later turn of the event loop.
            QVERIFY(collector.urls.isEmpty()); // posted
        } else {
            // Tab reaches both pictures, right to left.
            QVERIFY(image->focusPolicy() & Qt::TabFocus);
            image->setFocus(Qt::TabFocusReason);
            QTest::keyClick(image, Qt::Key_Return);
        }
        QTRY_COMPARE(collector.urls, QList<QUrl>{QUrl(site)});
        // Opening a link leaves the box open, so it is hidden here by hand for the next row.
        QVERIFY(about.isVisible()); // the box stays open
        about.hide();
        // The handler is removed so the collector, which is about to go out of scope, gets no
        // later URLs.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    void cleanupTestCase()
    {
        // Objects are released in the reverse order of their making: the dialogs and the host go
        // before the form they refer to. The presenter is cleared last, so no message box reaches
        // the test afterwards.
        about_.reset();
        searchDialog_.reset();
        host_.reset();
        form_.reset();
        guard::MessageBox::setPresenter({});
    }
};

QTEST_MAIN(TestAssistiveUse)
#include "TestAssistiveUse.moc"

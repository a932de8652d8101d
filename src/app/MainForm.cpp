// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/MainForm.h"

#include "app/Accessibility.h"
#include "app/BrowserMouseHook.h"
#include "app/KeyboardLayout.h"
#include "app/LogoForm.h"
#include "app/ReadingSplash.h"
#include "app/Ribbon.h"
#include "app/Skins.h"
#include "archive/ArchiveLoader.h"
#include "archive/ConnectionString.h"
#include "archive/KavreshTable.h"
#include "errors/Error.h"
#include "guard/Handler.h"
#include "guard/MessageBox.h"
#include "output/WordProcessor.h"
#include "viewer/ArticleMarkup.h"
#include "viewer/ChangeHtmlElement.h"
#include "viewer/PageBrowser.h"
#include "viewer/ReadingFont.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QToolButton>
#include <QTreeWidget>

namespace app {

namespace {

constexpr int IssueNode = 0;
constexpr int ArticleNode = 1;
constexpr int KeyRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;

// An article's node. Its tooltip shows the node's text whole; titles and authors are the
// archive's text, so it is escaped and never renders markup they hold. Made when asked for,
// not for each of the catalogue's nodes at its build; the key, kind and icon are answered
// from the node's own fields, as the catalogue has thousands of these.
class ArticleItem final : public QTreeWidgetItem
{
public:
    ArticleItem(QTreeWidgetItem* issue, const QString& text, int id, const QIcon& icon)
        : QTreeWidgetItem(issue, {text}), id_(id), icon_(icon)
    {
    }
    QVariant data(int column, int role) const override
    {
        if (column != 0)
            return QTreeWidgetItem::data(column, role);
        switch (role) {
        case Qt::ToolTipRole:
            return QStringLiteral("<p style=\"white-space:pre\">") + text(0).toHtmlEscaped() +
                   QStringLiteral("</p>");
        case Qt::DecorationRole:
            return icon_;
        case KeyRole:
            return id_;
        case KindRole:
            return ArticleNode;
        case Qt::AccessibleDescriptionRole:
            return treePlace(this);
        default:
            return QTreeWidgetItem::data(column, role);
        }
    }

private:
    int id_;
    QIcon icon_;
};

// An issue's node: tells assistive technology its place among the issues.
class IssueItem final : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    QVariant data(int column, int role) const override
    {
        if (column == 0 && role == Qt::AccessibleDescriptionRole)
            return treePlace(this);
        return QTreeWidgetItem::data(column, role);
    }
};

// The catalogue's nodes are built away from the tree and put in it at once: one change for
// its view instead of one for every node. Whatever was built before an error is put in the
// tree all the same.
class TreeSink final : public archive::CatalogueSink
{
public:
    TreeSink(QTreeWidget* tree, const QList<QIcon>& icons)
        : tree_(tree), icons_(icons), articleIcon_(icons.value(ArticleNode))
    {
    }
    ~TreeSink() override { putInTree(); }

    void addIssue(const QString& text, int key) override
    {
        auto* node = new IssueItem(QStringList{text});
        node->setIcon(0, icons_.value(IssueNode));
        node->setData(0, KeyRole, key);
        node->setData(0, KindRole, IssueNode);
        issues_.append(node);
    }
    void addArticle(const QString& text, int id) override
    {
        new ArticleItem(issues_.constLast(), text, id, articleIcon_);
    }
    void appendToLastIssueText(const QString& suffix) override
    {
        if (!issues_.isEmpty())
            issues_.constLast()->setText(0, issues_.constLast()->text(0) + suffix);
    }

    void putInTree()
    {
        tree_->addTopLevelItems(issues_);
        issues_.clear();
    }

private:
    QTreeWidget* tree_;
    const QList<QIcon>& icons_;
    const QIcon articleIcon_;
    QList<QTreeWidgetItem*> issues_;
};

} // namespace

TMainForm::TMainForm(QString programFolder, QWidget* parent)
    : QMainWindow(parent),
      programFolder_(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() + u'/'
                                             : std::move(programFolder)),
      ADODataSet1(ADOConnection1), ADODataSet_CurrentMag(ADOConnection1),
      ADODataSet_AllMags(ADOConnection1)
{
    if (!programFolder_.endsWith(u'/'))
        programFolder_ += u'/';
    ADODataSet_CurrentMag.setFieldDefs(archive::kavreshFieldDefs());
    ADODataSet_AllMags.setFieldDefs(archive::kavreshFieldDefs());
    ADODataSet_CurrentMag.SetCommandText(QStringLiteral("Select * From Kavresh"));
    ADODataSet_AllMags.SetCommandText(QStringLiteral("Select * From Kavresh"));
    ADOConnection1.setHelperPath(programFolder_ + QStringLiteral("kavresh-jet-reader"));
    // The window comes up once the catalogue's rows are read; the long texts follow, and what
    // needs one not read yet waits with the splash saying so.
    ADOConnection1.setLoadLaterInBackground(true);
    // Not before the catalogue is built: the splash's pause is theirs.
    ADOConnection1.setHoldLater(true);
    ADOConnection1.setWaitFeedback([this](bool waiting) {
        if (!waiting) {
            if (textsSplash_)
                QApplication::restoreOverrideCursor();
            textsSplash_.reset();
            return;
        }
        if (!textsSplash_) {
            textsSplash_ = std::make_unique<ReadingSplash>();
            QApplication::setOverrideCursor(Qt::BusyCursor);
        }
        textsSplash_->waiting();
    });
    ADOConnection1.setLaterFailure([form = QPointer<TMainForm>(this)](const QString& message) {
        if (form)
            guard::MessageBox::error(message);
    });

    // The rows load while the window is built; FormCreate waits for them.
    ADOConnection1.SetConnectionString(archiveConnectionString());
    ADOConnection1.startConnecting();

    buildWindow();
    // Only the selection display enables these, while an article node is selected; a start that
    // fails before it runs leaves them disabled.
    setArticleGroupsEnabled(false);
    guard::runHandler([this] { FormCreate(); });
}

TMainForm::~TMainForm()
{
    FormDestroy();
}

// ---------------------------------------------------------------------------------------------
// Creation, first show, close, destruction

QString TMainForm::archiveConnectionString() const
{
    return archive::jetConnectionString(programFolder_ + QStringLiteral("DB/Kavresh.mdb"));
}

void TMainForm::FormCreate()
{
    MirrorControl(JvTreeView1, true);
    ADOConnection1.SetConnectionString(archiveConnectionString());
    {
        // Reading a large archive takes a while before any window is up: the splash says so,
        // and closing it ends the start.
        ReadingSplash splash;
        ADOConnection1.setLoadProgress(
            [&splash](std::uint64_t bytes) { return splash.progress(bytes); });
        const auto detach = qScopeGuard([this] { ADOConnection1.setLoadProgress({}); });
        try {
            ADOConnection1.SetConnected(true);
        } catch (const archive::LoadEnded&) {
            startEnded_ = true;
            return;
        }
    }
    keyboardLayout_ = std::make_unique<KeyboardLayoutSwitcher>();
    FirstShow = true;
    HookHandle = new BrowserMouseFilter(WebBrowser1, this);
    qApp->installEventFilter(HookHandle);
    WebBrowser1->Navigate(programFolder_ + QStringLiteral("Htm/Paper.htm"));
}

void TMainForm::setVisible(bool visible)
{
    // The window starts maximized. The state is given at the first show, not at creation: it
    // makes the toolkit create the native window, and a native window made before the page's
    // view is in place is made anew without the state, so that the window manager would map it
    // at its restored size and maximize it only when asked again.
    if (visible && !shownBefore_) {
        shownBefore_ = true;
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    QMainWindow::setVisible(visible);
}

void TMainForm::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        guard::runHandler([this] { FormShow(); });
    QMainWindow::showEvent(event);
}

void TMainForm::FormShow()
{
    if (!FirstShow)
        return;
    FirstShow = false;
    auto* LogoForm = new TLogoForm;
    LogoForm->showAndPaint();
    BuildCatalogue();
    ADOConnection1.releaseLater();
    Panel_Browser->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    {
        // Start values; they take effect with the first article displayed.
        const QSignalBlocker family(JvFontComboBox1);
        const QSignalBlocker size(JvFSizeComboBox1);
        JvFontComboBox1->setCurrentIndex(JvFontComboBox1->findText(font().family()));
        JvFSizeComboBox1->setEditText(QStringLiteral("18"));
    }
    ADODataSet_AllMags.SetCommandText(QStringLiteral("Select * From Kavresh "));
    // The splash stays for the catalogue build plus 2000 ms: the fetch of all articles counts
    // towards the pause, so a large archive does not lengthen the wait.
    const QDeadlineTimer pause(2000);
    ADODataSet_AllMags.Open();
    LogoForm->keepPaintedUntil(pause);
    delete LogoForm;
    // The window appears once this returns. The long texts give way until it is on the screen
    // (a second at most), as they did to the catalogue: mapping and painting it while they
    // load took longer on a large archive.
    ADOConnection1.holdLaterAgain();
    whenExposed(this, 1000, [this] { ADOConnection1.releaseLater(); });
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    guard::runHandler([this] { FormClose(); });
    QMainWindow::closeEvent(event);
}

void TMainForm::FormClose()
{
    ADODataSet_AllMags.Close();
}

void TMainForm::FormDestroy()
{
    if (HookHandle != nullptr) {
        qApp->removeEventFilter(HookHandle);
        delete HookHandle;
        HookHandle = nullptr;
    }
}

void TMainForm::MirrorControl(QWidget* Control, bool RightToLeft)
{
    // Qt mirrors a widget by its layout direction: nodes hang from the right edge, indentation
    // grows leftward and the expand buttons stand at the right; texts stay readable.
    Control->setLayoutDirection(RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    Control->update();
}

// ---------------------------------------------------------------------------------------------
// Catalogue

void TMainForm::BuildCatalogue()
{
    JvTreeView1->clear();
    TreeSink sink(JvTreeView1, ImageList1);
    const int newest = archive::BuildCatalogue(ADODataSet1, sink);
    sink.putInTree();
    emptyArchiveNote_->setVisible(JvTreeView1->topLevelItemCount() == 0);
    if (newest == 0 || JvTreeView1->topLevelItemCount() == 0) {
        // An empty archive: nothing to select; the content area says so.
        Image_Magazine->hide();
        AdvPanel1->hide();
        Panel_Browser->hide();
        setArticleGroupsEnabled(false);
        return;
    }
    QTreeWidgetItem* last = JvTreeView1->topLevelItem(JvTreeView1->topLevelItemCount() - 1);
    {
        const QSignalBlocker quiet(JvTreeView1);
        JvTreeView1->setCurrentItem(last);
        last->setExpanded(true);
    }
    JvTreeView1->setFocus(); // the reader starts in the catalogue, arrows at hand
    JvTreeView1SelectionChange();
}

QStringList TMainForm::issueNodeTexts() const
{
    QStringList texts;
    for (int i = 0; i < JvTreeView1->topLevelItemCount(); ++i)
        texts << JvTreeView1->topLevelItem(i)->text(0);
    return texts;
}

int TMainForm::firstIssueNumber() const
{
    if (JvTreeView1->topLevelItemCount() == 0)
        return 1;
    return JvTreeView1->topLevelItem(0)->data(0, KeyRole).toInt();
}

bool TMainForm::ShowATitle(int No1, const QString& pTitle)
{
    const QSignalBlocker quiet(JvTreeView1);
    for (int i = 0; i < JvTreeView1->topLevelItemCount(); ++i)
        JvTreeView1->topLevelItem(i)->setExpanded(false);
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; i < JvTreeView1->topLevelItemCount() && !found; ++i) {
        QTreeWidgetItem* issue = JvTreeView1->topLevelItem(i);
        if (issue->data(0, KeyRole).toInt() != No1)
            continue;
        for (int j = 0; j < issue->childCount(); ++j) {
            if (issue->child(j)->text(0) == pTitle) {
                found = issue->child(j);
                break;
            }
        }
        break;
    }
    if (found == nullptr) {
        // Collapsing the issue of the selected article leaves that issue node selected.
        if (QTreeWidgetItem* current = JvTreeView1->currentItem();
            current != nullptr && current->parent() != nullptr) {
            JvTreeView1->setCurrentItem(current->parent());
            JvTreeView1SelectionChange();
        }
        return false;
    }
    found->parent()->setExpanded(true);
    JvTreeView1->setCurrentItem(found);
    JvTreeView1->scrollToItem(found);
    JvTreeView1SelectionChange();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Selection display

void TMainForm::JvTreeView1SelectionChange()
{
    QTreeWidgetItem* node = JvTreeView1->currentItem();
    if (node == nullptr)
        return;
    const bool article = node->data(0, KindRole).toInt() == ArticleNode;
    const int key = node->data(0, KeyRole).toInt();
    Image_Magazine->setVisible(!article);
    AdvPanel1->setVisible(article);
    Panel_Browser->setVisible(article);
    setArticleGroupsEnabled(article);
    if (article)
        showArticle(key);
    else
        showCover(key);
}

void TMainForm::setArticleGroupsEnabled(bool enabled)
{
    AdvToolBar_Font->setEnabled(enabled);
    AdvToolBar_MSearch->setEnabled(enabled);
    AdvToolBar_Print->setEnabled(enabled);
}

void TMainForm::showArticle(int id)
{
    ADODataSet_AllMags.Locate(QStringLiteral("Id"), id, {archive::LocateOption::PartialKey});
    const QString title =
        ADODataSet_AllMags.FieldByName(QStringLiteral("Titr_Asli")).AsWideString();
    const QString author = ADODataSet_AllMags.FieldByName(QStringLiteral("Authr")).AsWideString();
    const QString markup = viewer::articleTextToMarkup(
        ADODataSet_AllMags.FieldByName(QStringLiteral("Matn")).AsWideString());
    const QString page = ADODataSet_AllMags.FieldByName(QStringLiteral("Page")).AsWideString();
    const QString issue = ADODataSet_AllMags.FieldByName(QStringLiteral("No1")).AsString();

    ChangeHtmlElement(QStringLiteral("Title"), title, false);
    ChangeHtmlElement(QStringLiteral("Autor"), author, false);
    ChangeHtmlElement(QStringLiteral("Matn"), markup, true);
    // The text state and the details strip always describe the article the page shows, even
    // when applying the reading font fails; the failure is reported afterwards.
    std::exception_ptr fontError;
    try {
        RefreshRicheditFont();
    } catch (...) {
        fontError = std::current_exception();
    }
    CurrentMatnHtml = markup;
    CurrentTitle = title;
    CurrentAutor = author;
    Edit_Title->setText(title);
    Edit_author->setText(author);
    Edit_No1->setText(issue);
    Edit_PageNo->setText(page);
    Edit_Title->setCursorPosition(0);
    Edit_author->setCursorPosition(0);
    if (fontError)
        std::rethrow_exception(fontError);
}

void TMainForm::showCover(int issue)
{
    QString path =
        programFolder_ + QStringLiteral("Pics/") + QString::number(issue) + QStringLiteral(".jpg");
    if (!QFileInfo::exists(path))
        path = programFolder_ + QStringLiteral("Pics/0.jpg");
    QImageReader reader(path);
    const QImage cover = reader.read();
    if (cover.isNull())
        throw errors::Error(
            QCoreApplication::translate("app", "Cannot open the cover picture \"%1\": %2")
                .arg(QDir::toNativeSeparators(path), reader.errorString()));
    Image_Magazine->setPixmap(QPixmap::fromImage(cover));
}

void TMainForm::ChangeHtmlElement(const QString& ElementID, const QString& pText, bool IsHTML)
{
    viewer::ChangeHtmlElement(*WebBrowser1, ElementID, pText, IsHTML);
}

void TMainForm::RefreshRicheditFont()
{
    viewer::ReadingFont font;
    font.family = JvFontComboBox1->currentIndex() >= 0 ? JvFontComboBox1->currentText() : QString();
    font.sizeText = JvFSizeComboBox1->currentText();
    font.bold = agb_Bold->isChecked();
    font.italic = agb_Italic->isChecked();
    font.underline = agb_Underline->isChecked();
    font.strikeOut = agb_StrickOut->isChecked();
    viewer::RefreshRicheditFont(*WebBrowser1, font);
}

} // namespace app

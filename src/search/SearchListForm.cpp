// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/SearchListForm.h"

#include "archive/Catalogue.h"
#include "archive/DataSet.h"
#include "archive/Field.h"
#include "guard/Handler.h"
#include "search/FindText.h"
#include "search/SearchHost.h"
#include "search/SearchResultModel.h"
#include "search/SearchStatement.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>
#include <array>

namespace search {

namespace {

// The dialog as laid out. Widget positions are the laid-out left and top within each panel;
// they do not move when the dialog is maximised.
constexpr QSize kClientSize(714, 445);
// The smallest outer size, 720 × 400, less a 3-px border on each side and a 22-px caption.
constexpr QSize kMinimumClientSize(714, 372);
// The title column is the outer width less 320; the outer width is the client width plus 6.
constexpr int kTitleColumnMargin = 314;
constexpr int kPanel1Height = 121;
constexpr int kPanel3Height = 50;

QFont koodak(int pixelSize)
{
    QFont font(QStringLiteral("B Koodak"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

QFrame* makePanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return panel;
}

// Places a caption at its laid-out rectangle, to the right of `neighbour`. The sizes fit the
// designed face; where the face standing in for it is wider, the caption first grows to the left
// (its text starts at the right) into the free room before its neighbour, then takes a smaller
// font, so that it is never clipped and never covers the neighbour.
void placeCaption(QWidget* caption, const QRect& laidOut, const QWidget* neighbour)
{
    constexpr int kGap = 6;
    constexpr int kSmallestFont = 10;
    QRect r = laidOut;
    const int room = laidOut.left() - (neighbour->geometry().right() + 1) - kGap;
    const int needed = caption->sizeHint().width();
    if (needed > r.width())
        r.setLeft(r.left() - qBound(0, needed - r.width(), room));
    QFont font = caption->font();
    while (caption->sizeHint().width() > r.width() && font.pixelSize() > kSmallestFont) {
        font.setPixelSize(font.pixelSize() - 1);
        caption->setFont(font);
    }
    const int grow = caption->sizeHint().height() - r.height();
    if (grow > 0)
        r.adjust(0, -grow / 2, 0, grow - grow / 2);
    caption->setGeometry(r);
}

bool isEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

class BusyCursor final
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

TSearchListForm::TSearchListForm(archive::Connection& connection, SearchHost& host, QWidget* parent)
    : QDialog(parent), host_(host),
      ADODataSet_Search(std::make_unique<archive::DataSet>(connection))
{
    setObjectName(QStringLiteral("SearchListForm"));
    setWindowTitle(QStringLiteral("جستجوی پیشرفته"));
    // A fixed border that can still be maximised: X11 has no hint for "maximise but do not
    // drag-resize", so the window asks for a maximise button and snaps back to its laid-out
    // size whenever it is resized in the normal state (see resizeEvent).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    setMinimumSize(kMinimumClientSize);
    resize(kClientSize);
    setLayoutDirection(Qt::RightToLeft);
    setFont(koodak(17));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    Panel1 = makePanel(this, "Panel1");
    Panel1->setFixedHeight(kPanel1Height);
    Panel2 = makePanel(this, "Panel2");
    Panel3 = makePanel(this, "Panel3");
    Panel3->setFixedHeight(kPanel3Height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2, 1);
    layout->addWidget(Panel3);

    buildPanel1();
    buildGrid();
    buildPanel3();

    setTabOrder(Edit_Search, ComboBox_Mags);
    setTabOrder(ComboBox_Mags, CheckBox_Title);
    setTabOrder(CheckBox_Title, CheckBox_Text);
    setTabOrder(CheckBox_Text, CheckBox_Author);
    setTabOrder(CheckBox_Author, Btn_Search);
    setTabOrder(Btn_Search, SMDBGrid1);
    setTabOrder(SMDBGrid1, Btn_View);
    setTabOrder(Btn_View, Btn_Cancel);

    // Names for assistive technology: the edit and the issue list by their captions without the
    // colon, the buttons without the spaces that pad their captions.
    Label1->setBuddy(Edit_Search);
    Label2->setBuddy(ComboBox_Mags);
    Edit_Search->setAccessibleName(QStringLiteral("عبارت مورد جستجو"));
    ComboBox_Mags->setAccessibleName(QStringLiteral("در مجله خاص"));
    for (QPushButton* button : {Btn_Search, Btn_View, Btn_Cancel})
        button->setAccessibleName(button->text().trimmed());
    SMDBGrid1->setAccessibleName(QStringLiteral("نتیجه جستجو"));

    // No button is the form's default: the toolkit would press it on Enter in the issue list or
    // a check box. Space presses a focused button.
    for (QPushButton* button : {Btn_Search, Btn_View, Btn_Cancel})
        button->setAutoDefault(false);
}

TSearchListForm::~TSearchListForm()
{
    // The grid's model reads the data set: take it away before the data set goes.
    SMDBGrid1->setModel(nullptr);
}

void TSearchListForm::buildPanel1()
{
    // Controls first: each caption is placed against the control to its left.
    Edit_Search = new QLineEdit(Panel1);
    Edit_Search->setObjectName(QStringLiteral("Edit_Search"));
    Edit_Search->setGeometry(328, 15, 201, 34);
    Edit_Search->setFont(koodak(15));
    Edit_Search->installEventFilter(this);

    ComboBox_Mags = new QComboBox(Panel1);
    ComboBox_Mags->setObjectName(QStringLiteral("ComboBox_Mags"));
    ComboBox_Mags->setGeometry(32, 15, 177, 34);
    ComboBox_Mags->setFont(koodak(15));
    ComboBox_Mags->setEditable(true);
    // What the reader types only chooses among the rows; it never becomes a row.
    ComboBox_Mags->setInsertPolicy(QComboBox::NoInsert);

    Btn_Search = new QPushButton(QStringLiteral("جستجو   "), Panel1);
    Btn_Search->setObjectName(QStringLiteral("Btn_Search"));
    Btn_Search->setGeometry(92, 71, 117, 36);
    guard::connectHandler(Btn_Search, &QPushButton::clicked, this,
                          &TSearchListForm::Btn_SearchClick);

    Label1 = new QLabel(QStringLiteral("عبارت مورد جستجو:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    placeCaption(Label1, QRect(551, 16, 120, 29), Edit_Search);

    Label2 = new QLabel(QStringLiteral("در مجله خاص:"), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    placeCaption(Label2, QRect(231, 16, 84, 29), ComboBox_Mags);

    auto checkBox = [this](const char* name, const QString& caption, const QRect& geometry,
                           const QWidget* neighbour) {
        auto* box = new QCheckBox(caption, Panel1);
        box->setObjectName(QLatin1String(name));
        box->setChecked(true);
        placeCaption(box, geometry, neighbour);
        return box;
    };
    CheckBox_Author =
        checkBox("CheckBox_Author", QStringLiteral("نویسنده"), QRect(272, 80, 105, 17), Btn_Search);
    CheckBox_Text = checkBox("CheckBox_Text", QStringLiteral("متن مقالات"), QRect(408, 80, 97, 17),
                             CheckBox_Author);
    CheckBox_Title = checkBox("CheckBox_Title", QStringLiteral("عنوان مقالات"),
                              QRect(542, 80, 105, 17), CheckBox_Text);
}

void TSearchListForm::buildGrid()
{
    DataSource_Search = new SearchResultModel(*ADODataSet_Search, this);

    SMDBGrid1 = new QTableView(Panel2);
    SMDBGrid1->setObjectName(QStringLiteral("SMDBGrid1"));
    SMDBGrid1->setModel(DataSource_Search);
    SMDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SMDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    SMDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    SMDBGrid1->setShowGrid(true);
    SMDBGrid1->setAlternatingRowColors(false);
    SMDBGrid1->setWordWrap(false);
    SMDBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SMDBGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SMDBGrid1->setTabKeyNavigation(false);

    QHeaderView* titles = SMDBGrid1->horizontalHeader();
    titles->setFont(koodak(17));
    titles->setFixedHeight(24);
    titles->setDefaultAlignment(Qt::AlignCenter);
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setStretchLastSection(false);
    // The default minimum follows the widest glyph of the font, far too wide for Persian faces.
    titles->setMinimumSectionSize(20);

    // The row indicator column.
    QHeaderView* rows = SMDBGrid1->verticalHeader();
    rows->setFixedWidth(11);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(33);
    rows->setMinimumSectionSize(1);

    const QFontMetrics titleMetrics(titles->font());
    const int no1Width =
        qMax(titleMetrics.horizontalAdvance(
                 DataSource_Search->headerData(SearchResultModel::No1Column, Qt::Horizontal)
                     .toString()),
             QFontMetrics(font()).horizontalAdvance(QStringLiteral("000000"))) +
        16;
    SMDBGrid1->setColumnWidth(SearchResultModel::No1Column, no1Width);
    SMDBGrid1->setColumnWidth(SearchResultModel::TitleColumn,
                              kClientSize.width() - kTitleColumnMargin);
    SMDBGrid1->setColumnWidth(SearchResultModel::AuthorColumn, 200);

    auto* layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SMDBGrid1);

    // The row chosen in the grid is the data set's current row.
    connect(SMDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && ADODataSet_Search->Active())
                    ADODataSet_Search->SetRecNo(current.row() + 1);
            });
    SMDBGrid1->installEventFilter(this);
    SMDBGrid1->viewport()->installEventFilter(this);
}

void TSearchListForm::buildPanel3()
{
    Btn_View = new QPushButton(QStringLiteral("مشاهده  "), Panel3);
    Btn_View->setObjectName(QStringLiteral("Btn_View"));
    Btn_View->setGeometry(400, 5, 105, 36);
    guard::connectHandler(Btn_View, &QPushButton::clicked, this, &TSearchListForm::Btn_ViewClick);

    Btn_Cancel = new QPushButton(QStringLiteral("انصراف  "), Panel3);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setGeometry(208, 5, 107, 36);
    guard::connectHandler(Btn_Cancel, &QPushButton::clicked, this,
                          &TSearchListForm::Btn_CancelClick);
}

void TSearchListForm::setButtonIcons(const QIcon& search, const QIcon& view, const QIcon& cancel)
{
    const std::array<std::pair<QPushButton*, const QIcon*>, 3> buttons{
        {{Btn_Search, &search}, {Btn_View, &view}, {Btn_Cancel, &cancel}}};
    for (const auto& [button, icon] : buttons) {
        button->setIcon(*icon);
        button->setIconSize(QSize(24, 24));
    }
}

QString TSearchListForm::notInCatalogueMessage()
{
    return QStringLiteral("این مقاله در فهرست مجله‌ها نیست.");
}

int TSearchListForm::selectedIssueRow() const
{
    const QString text = ComboBox_Mags->currentText();
    if (text.isEmpty())
        return -1; // the reader cleared the list: all issues
    const int current = ComboBox_Mags->currentIndex();
    if (current >= 0 && ComboBox_Mags->itemText(current) == text)
        return current;
    return ComboBox_Mags->findText(text, Qt::MatchExactly);
}

void TSearchListForm::FormShow()
{
    if (ComboBox_Mags->count() == 0) {
        ComboBox_Mags->addItems(issueListRows(host_.issueNodeTexts(), host_.firstIssueNumber()));
        ComboBox_Mags->setCurrentIndex(-1);
    }
    Edit_Search->setFocus(Qt::OtherFocusReason);
}

void TSearchListForm::FormResize()
{
    SMDBGrid1->setColumnWidth(SearchResultModel::TitleColumn, width() - kTitleColumnMargin);
}

void TSearchListForm::Btn_SearchClick()
{
    const QString term = FoldYeh(Edit_Search->text());
    const BusyCursor busy;

    // The grid shows no rows while the data set is closed, nor after a failed Open.
    struct Refresh
    {
        SearchResultModel& model;
        ~Refresh() { model.endRefresh(); }
    };
    DataSource_Search->beginRefresh();
    {
        const Refresh refresh{*DataSource_Search};
        ADODataSet_Search->Close();
        ADODataSet_Search->SetCommandText(
            buildSearchStatement(term, CheckBox_Title->isChecked(), CheckBox_Text->isChecked(),
                                 CheckBox_Author->isChecked(), selectedIssueRow()));
        ADODataSet_Search->Open();
    }
    if (DataSource_Search->rowCount() > 0)
        SMDBGrid1->setCurrentIndex(DataSource_Search->index(0, 0));
    SMDBGrid1->setFocus(Qt::OtherFocusReason);
}

void TSearchListForm::Btn_ViewClick()
{
    // The dialog ends once the view has finished, whatever happened in it; until then it stays
    // on screen under the find's message.
    struct EndDialog
    {
        TSearchListForm& form;
        ~EndDialog() { form.done(QDialog::Accepted); }
    };
    const EndDialog end{*this};

    archive::DataSet& hits = *ADODataSet_Search;
    if (!hits.Active() || hits.IsEmpty() || hits.RecNo() < 0)
        return;
    host_.setFindText(QString());
    const QString pTitle =
        archive::articleNodeText(hits.FieldByName(QStringLiteral("Titr_asli")).AsString(),
                                 hits.FieldByName(QStringLiteral("Authr")).AsString());
    const archive::Field no1 = hits.FieldByName(QStringLiteral("No1"));
    const int No1 = no1.AsInteger();
    // Rows without an issue number are not in the catalogue: say so rather than leave the
    // main window with nothing selected.
    if (no1.IsNull() || No1 < 1 || !host_.ShowATitle(No1, pTitle)) {
        host_.showMessage(notInCatalogueMessage());
        return;
    }
    host_.focusPage();
    host_.setFindText(Edit_Search->text());
    host_.clickHighlightAll();
}

void TSearchListForm::Btn_CancelClick()
{
    done(QDialog::Rejected);
}

void TSearchListForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        if (const QScreen* desktop = screen())
            move(desktop->availableGeometry().center() - rect().center());
    }
    FormShow();
}

void TSearchListForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
    const bool normal = !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    if (!isVisible() || !normal || size() == kClientSize) {
        snapBackPending_ = false;
        return;
    }
    // A window manager that insists on its own size (a tiling one) wins after one attempt.
    if (snapBackPending_) {
        snapBackPending_ = false;
        return;
    }
    snapBackPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                resize(kClientSize);
        },
        Qt::QueuedConnection);
}

void TSearchListForm::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape mean nothing at the level of the form: Enter has its meanings in the
    // term edit and the grid only, and the close box, not Escape, ends the dialog.
    const int key = event->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TSearchListForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit_Search && isEnter(event)) {
        guard::runHandler([this] { Btn_SearchClick(); });
        return true;
    }
    if (watched == SMDBGrid1 && isEnter(event)) {
        guard::runHandler([this] { Btn_ViewClick(); });
        return true;
    }
    if (watched == SMDBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        guard::runHandler([this] { Btn_ViewClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace search

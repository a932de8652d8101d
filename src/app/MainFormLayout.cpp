// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's design: ribbon across the top, catalogue at the right, and the content
// area with the cover, the details strip and the page.
#include "app/Accessibility.h"
#include "app/BusSelection.h"
#include "app/MainForm.h"
#include "app/Ribbon.h"
#include "app/Skins.h"
#include "app/SpokenNote.h"
#include "guard/Handler.h"
#include "viewer/PageBrowser.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QSplitter>
#include <QStackedLayout>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace app {

namespace {

// Builds an icon from the application's resource tree by name, so art("print") reads
// ":/art/print.svg"; the name is taken as Latin-1 text.
QIcon art(const char* name)
{
    return QIcon(QStringLiteral(":/art/") + QString::fromLatin1(name) + QStringLiteral(".svg"));
}

// Makes an icon-only button owned by its parent and placed at an absolute rectangle inside it,
// since the ribbon groups here place their controls by geometry rather than by a layout; moving a
// control means changing its rectangle where it is built.
QToolButton* pictureButton(QWidget* parent, const char* objectName, const QIcon& icon,
                           const QRect& geometry, const QSize& iconSize)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setIcon(icon);
    button->setIconSize(iconSize);
    button->setAutoRaise(true); // flat on the ribbon, lit under the mouse
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setGeometry(geometry);
    return button;
}

// Returns a copy of base sized in pixels, not points; setBold(false) also clears a bold inherited
// from base. For example pixelFont(font(), 15) gives the window's family at 15 px, not bold.
QFont pixelFont(const QFont& base, int pixels, bool bold = false)
{
    QFont f = base;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

} // namespace

// The order of the steps matters: the icon lists must be filled before the ribbon reads them by
// index, the ribbon must exist before its groups are added, the tree and content panel must exist
// before the splitter takes them, and the keyboard chain and skins need every widget pointer
// already set.
void TMainForm::buildWindow()
{
    // Called first, before any widget of the window is created.
    installAccessibleInterfaces();
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("مجله کاورش"));
    setWindowIcon(art("app-icon"));
    // Children inherit the mirrored direction; controls that hold Latin text set LeftToRight back
    // on themselves.
    setLayoutDirection(Qt::RightToLeft);
    QFont windowFont(QStringLiteral("B Koodak"));
    windowFont.setPixelSize(17);
    setFont(windowFont);
    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);
    setPalette(black);

    // The order is fixed by index: 2 and 3 are the maximize and restore pictures that
    // AdvGlowButton1Click swaps, so restoring shows index 2 and maximizing shows index 3.
    ImageList1 = {art("tree-issue"), art("tree-article"), art("window-maximize"),
                  art("window-restore")};
    // Only indices 6 to 9 carry pictures; the six empty icons keep the style buttons at the
    // indices buildFontGroup reads.
    ImageList2 = {QIcon(),
                  QIcon(),
                  QIcon(),
                  QIcon(),
                  QIcon(),
                  QIcon(),
                  art("font-bold"),
                  art("font-italic"),
                  art("font-underline"),
                  art("font-strikeout")};

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    // The ribbon must exist here, because each group builder creates its group through
    // AdvToolBarPager1->addGroup.
    AdvToolBarPager1 = new Ribbon(central);
    column->addWidget(AdvToolBarPager1);
    buildRibbon();

    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(2);
    Splitter1->setOpaqueResize(false); // a line marks the new edge; resize on release
    Splitter1->setChildrenCollapsible(true);
    // Stretch 1 gives all extra height to the splitter, so the ribbon keeps its own height.
    column->addWidget(Splitter1, 1);

    // Both widgets are created without a parent; addWidget below places them in the splitter,
    // which becomes their parent.
    buildCatalogueTree();
    buildContentArea();
    // Right to left: the first widget stands at the right edge.
    Splitter1->addWidget(JvTreeView1);
    Splitter1->addWidget(Panel1);
    // With stretch 0 the tree keeps its width when the window widens and the content panel takes
    // all the growth.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The tree can be dragged shut; the content panel cannot.
    Splitter1->setCollapsible(0, true);
    Splitter1->setCollapsible(1, false);
    // Handle 1 is the one between the tree and the content panel.
    Splitter1->handle(1)->setCursor(Qt::SplitHCursor);

    // Runs after every control is built, because the tab chain names each of them.
    buildKeyboard();

    // Skins come after AdvPanel1 exists so it can be skinned; select(0) matches ComboBox1's
    // starting index 0.
    skins_ = std::make_unique<Skins>();
    skins_->addSkinned(AdvToolBarPager1);
    skins_->addSkinned(AdvPanel1);
    skins_->select(0);

    // Restored client area 1084 x 562 at the centre of the desktop; shown maximized (setVisible).
    resize(1084, 562);
    // Before the first show the frame is not yet known, so placeAtDesktopCentre falls back to the
    // client size.
    placeAtDesktopCentre();
}

// Each builder creates its own group on AdvToolBarPager1 and keeps only the controls its handlers
// need as members.
void TMainForm::buildRibbon()
{
    buildFontGroup();
    buildFindGroup();
    buildCommandGroups();
    buildPrintGroup();
}

void TMainForm::buildFontGroup()
{
    AdvToolBar_Font = AdvToolBarPager1->addGroup(QStringLiteral("AdvToolBar_Font"),
                                                 QStringLiteral("قلم"), 3, 167);
    JvFontComboBox1 = new QComboBox(AdvToolBar_Font);
    JvFontComboBox1->setObjectName(QStringLiteral("JvFontComboBox1"));
    // Family names are Latin text, so this combo reads from the left inside the mirrored window.
    JvFontComboBox1->setLayoutDirection(Qt::LeftToRight);
    // The families as the system lists them, unsorted, no recently used section.
    JvFontComboBox1->addItems(QFontDatabase::families());
    JvFontComboBox1->setGeometry(7, 6, 154, 24);
    JvFontComboBox1->setFont(pixelFont(QFont(), 12));
    // No family is chosen at start; AdvGlowButton3Click then sends an empty family because it
    // checks for an index of at least 0. The change handler is connected only later, so this does
    // not refresh the font.
    JvFontComboBox1->setCurrentIndex(-1);
    nameControl(JvFontComboBox1, QStringLiteral("قلم"), QStringLiteral("نام قلم متن مقاله"));

    JvFSizeComboBox1 = new QComboBox(AdvToolBar_Font);
    JvFSizeComboBox1->setObjectName(QStringLiteral("JvFSizeComboBox1"));
    JvFSizeComboBox1->setLayoutDirection(Qt::LeftToRight);
    // The reader may type any size, such as 13, without it being added to the list;
    // editTextChanged fires on each keystroke, so typing 14 refreshes with 1 and then with 14.
    JvFSizeComboBox1->setEditable(true);
    JvFSizeComboBox1->setInsertPolicy(QComboBox::NoInsert);
    JvFSizeComboBox1->addItems({QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("12"),
                                QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
                                QStringLiteral("20"), QStringLiteral("24"), QStringLiteral("30"),
                                QStringLiteral("45")});
    // Set before the handlers are connected, so building the group does not call
    // RefreshRicheditFont.
    JvFSizeComboBox1->setEditText(QStringLiteral("12"));
    JvFSizeComboBox1->setGeometry(99, 34, 62, 24);
    JvFSizeComboBox1->setFont(pixelFont(QFont(), 12));
    nameControl(JvFSizeComboBox1, QStringLiteral("اندازه قلم"));

    const QSize small(16, 16);
    // The four 22 px buttons start 23 px apart (7, 30, 53, 76), leaving 1 px between neighbours.
    agb_Bold =
        pictureButton(AdvToolBar_Font, "agb_Bold", ImageList2.value(6), {7, 34, 22, 22}, small);
    agb_Italic =
        pictureButton(AdvToolBar_Font, "agb_Italic", ImageList2.value(7), {30, 34, 22, 22}, small);
    agb_Underline = pictureButton(AdvToolBar_Font, "agb_Underline", ImageList2.value(8),
                                  {53, 34, 22, 22}, small);
    agb_StrickOut = pictureButton(AdvToolBar_Font, "agb_StrickOut", ImageList2.value(9),
                                  {76, 34, 22, 22}, small);
    nameControl(agb_Bold, QStringLiteral("پررنگ"));
    nameControl(agb_Italic, QStringLiteral("کج"));
    nameControl(agb_Underline, QStringLiteral("زیرخط"));
    nameControl(agb_StrickOut, QStringLiteral("خط خورده"));
    // Each button keeps its own on or off state, and all four call the same handler, which
    // refreshes the whole font rather than one style.
    for (QToolButton* b : {agb_Bold, agb_Italic, agb_Underline, agb_StrickOut}) {
        b->setCheckable(true);
        guard::connectHandler(b, &QToolButton::clicked, this, &TMainForm::agb_StyleClick);
    }
    // Connected after the starting values are set, so only the reader's changes reach the
    // handlers.
    guard::connectHandler(JvFontComboBox1, &QComboBox::currentIndexChanged, this,
                          &TMainForm::JvFontComboBox1Change);
    guard::connectHandler(JvFSizeComboBox1, &QComboBox::editTextChanged, this,
                          &TMainForm::JvFSizeComboBox1Change);
}

void TMainForm::buildFindGroup()
{
    AdvToolBar_MSearch = AdvToolBarPager1->addGroup(QStringLiteral("AdvToolBar_MSearch"),
                                                    QStringLiteral("جستجو در متن کنوني"), 173, 296);
    Label6 = new QLabel(QStringLiteral("عبارت: "), AdvToolBar_MSearch);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setGeometry(230, 23, 45, 29);
    AdvEdit_SearchCurrentText = new QLineEdit(AdvToolBar_MSearch);
    AdvEdit_SearchCurrentText->setObjectName(QStringLiteral("AdvEdit_SearchCurrentText"));
    AdvEdit_SearchCurrentText->setGeometry(84, 22, 140, 34);
    AdvEdit_SearchCurrentText->setToolTip(QStringLiteral("عبارت مورد جستجو"));
    AdvEdit_SearchCurrentText->setFont(pixelFont(font(), 15));
    labelControl(Label6, AdvEdit_SearchCurrentText);
    // Screen readers hear the tooltip text as the edit's description.
    AdvEdit_SearchCurrentText->setAccessibleDescription(AdvEdit_SearchCurrentText->toolTip());
    AdvGlowButton_Search2 = pictureButton(AdvToolBar_MSearch, "AdvGlowButton_Search2",
                                          art("find-mark"), {39, 22, 39, 38}, {24, 24});
    AdvGlowButton_Search2->setToolTip(QStringLiteral("علامت زدن در تمام متن"));
    AdvGlowButton_Search1 = pictureButton(AdvToolBar_MSearch, "AdvGlowButton_Search1",
                                          art("find-clear"), {3, 22, 39, 38}, {24, 24});
    AdvGlowButton_Search1->setToolTip(QStringLiteral("حذف موارد يافته شده"));
    for (QToolButton* b : {AdvGlowButton_Search1, AdvGlowButton_Search2}) {
        // StrongFocus lets the picture buttons take focus by Tab as well as by click.
        b->setFocusPolicy(Qt::StrongFocus);
        nameControl(b, b->toolTip());
    }
    // The same order edit, clear, highlight appears again in buildKeyboard's chain.
    setTabOrder(AdvEdit_SearchCurrentText, AdvGlowButton_Search1);
    setTabOrder(AdvGlowButton_Search1, AdvGlowButton_Search2);

    guard::connectHandler(AdvGlowButton_Search1, &QToolButton::clicked, this,
                          &TMainForm::AdvGlowButton_Search1Click);
    guard::connectHandler(AdvGlowButton_Search2, &QToolButton::clicked, this,
                          &TMainForm::AdvGlowButton_Search2Click);
    // Enter in the edit acts as the highlight button.
    connect(AdvEdit_SearchCurrentText, &QLineEdit::returnPressed, AdvGlowButton_Search2,
            &QToolButton::click);
}

void TMainForm::buildCommandGroups()
{
    AdvToolBar1 = AdvToolBarPager1->addGroup(QStringLiteral("AdvToolBar1"),
                                             QStringLiteral("جستجوی پیشرفته"), 472, 110);
    AdvGlowButton4 = pictureButton(AdvToolBar1, "AdvGlowButton4", art("advanced-search"),
                                   {3, 0, 103, 63}, {48, 48});
    nameControl(
        AdvGlowButton4, AdvToolBar1->caption(),
        QStringLiteral(
            "جستجوی عنوان، متن و نویسنده در همه مجله‌ها"));
    guard::connectHandler(AdvGlowButton4, &QToolButton::clicked, this,
                          &TMainForm::AdvGlowButton4Click);

    AdvToolBar_FView = AdvToolBarPager1->addGroup(QStringLiteral("AdvToolBar_FView"),
                                                  QStringLiteral("نمايش صفحه"), 681, 81);
    // Starts with the restore picture (index 3) because the window is shown maximized.
    AdvGlowButton1 = pictureButton(AdvToolBar_FView, "AdvGlowButton1", ImageList1.value(3),
                                   {3, 0, 75, 63}, {40, 40});
    nameControl(AdvGlowButton1, AdvToolBar_FView->caption(),
                QStringLiteral("بزرگ کردن پنجره یا بازگرداندن اندازه آن"));
    guard::connectHandler(AdvGlowButton1, &QToolButton::clicked, this,
                          &TMainForm::AdvGlowButton1Click);

    AdvToolBar_Appearance = AdvToolBarPager1->addGroup(QStringLiteral("AdvToolBar_Appearance"),
                                                       QStringLiteral("ظاهر منو"), 765, 157);
    Label5 = new QLabel(QStringLiteral("قالب منو:"), AdvToolBar_Appearance);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setGeometry(6, 4, 145, 26);
    ComboBox1 = new QComboBox(AdvToolBar_Appearance);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setLayoutDirection(Qt::LeftToRight);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(13);
    ComboBox1->setFont(tahoma);
    ComboBox1->addItems(Skins::entries());
    // Index 0 matches skins_->select(0) in buildWindow.
    ComboBox1->setCurrentIndex(0);
    ComboBox1->setGeometry(6, 32, 145, 24);
    labelControl(Label5, ComboBox1);
    // activated fires only on the reader's choice, not on setCurrentIndex above, so
    // ComboBox1Change is not called before skins_ exists; skins_ is created later in buildWindow.
    guard::connectHandler(ComboBox1, &QComboBox::activated, this, &TMainForm::ComboBox1Change);

    AdvToolBar2 = AdvToolBarPager1->addGroup(QStringLiteral("AdvToolBar2"),
                                             QStringLiteral("درباره"), 925, 84);
    AdvGlowButton5 =
        pictureButton(AdvToolBar2, "AdvGlowButton5", art("about"), {4, 0, 75, 63}, {40, 40});
    nameControl(AdvGlowButton5, AdvToolBar2->caption());
    guard::connectHandler(AdvGlowButton5, &QToolButton::clicked, this,
                          &TMainForm::AdvGlowButton5Click);
}

void TMainForm::buildPrintGroup()
{
    AdvToolBar_Print = AdvToolBarPager1->addGroup(QStringLiteral("AdvToolBar_Print"),
                                                  QStringLiteral("چاپ و ارسال"), 585, 93);
    AdvGlowButton2 =
        pictureButton(AdvToolBar_Print, "AdvGlowButton2", art("print"), {50, 12, 38, 38}, {28, 28});
    AdvGlowButton2->setToolTip(QStringLiteral("چاپ متن"));
    AdvGlowButton3 = pictureButton(AdvToolBar_Print, "AdvGlowButton3", art("send-to-writer"),
                                   {6, 12, 39, 38}, {28, 28});
    AdvGlowButton3->setToolTip(QStringLiteral("ارسال به ورد"));
    // Each button is named from its tooltip, so the tooltips must be set first.
    for (QToolButton* b : {AdvGlowButton2, AdvGlowButton3})
        nameControl(b, b->toolTip());
    guard::connectHandler(AdvGlowButton2, &QToolButton::clicked, this,
                          &TMainForm::AdvGlowButton2Click);
    guard::connectHandler(AdvGlowButton3, &QToolButton::clicked, this,
                          &TMainForm::AdvGlowButton3Click);
}

void TMainForm::buildCatalogueTree()
{
    // Created without a parent; buildWindow adds it to the splitter.
    JvTreeView1 = new QTreeWidget;
    JvTreeView1->setObjectName(QStringLiteral("JvTreeView1"));
    JvTreeView1->setHeaderHidden(true);
    // The header is hidden; assistive technology still hears it as the column's name.
    JvTreeView1->setHeaderLabel(QStringLiteral("مجله‌ها و مقاله‌ها"));
    JvTreeView1->setColumnCount(1);
    JvTreeView1->setIndentation(27);
    // No expand arrows are drawn beside the issue nodes.
    JvTreeView1->setRootIsDecorated(false);
    JvTreeView1->setIconSize(QSize(24, 24));
    JvTreeView1->setUniformRowHeights(true);
    // The note is created here and is also what moveToMark speaks through, so it must exist before
    // any F3 press.
    spokenNote_ = new SpokenNote(this);
    followExpansion(JvTreeView1, spokenNote_);
    JvTreeView1->setFrameShape(QFrame::Box);
    JvTreeView1->setMinimumWidth(30);
    // Every row is 32 px, which fits the uniform row heights declared above and the 24 px icons.
    JvTreeView1->setStyleSheet(QStringLiteral("QTreeView::item { height: 32px; }"));
    // Long titles are cut with an ellipsis rather than scrolled sideways; the whole text shows
    // as the node's tooltip.
    JvTreeView1->header()->setStretchLastSection(true);
    JvTreeView1->setTextElideMode(Qt::ElideRight);
    JvTreeView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    JvTreeView1->resize(295, JvTreeView1->height());
    nameControl(JvTreeView1, QStringLiteral("فهرست مجله‌ها و مقاله‌ها"));
    // currentItemChanged fires on every change of the current node, by mouse, keys or the bus
    // below.
    guard::connectHandler(JvTreeView1, &QTreeWidget::currentItemChanged, this,
                          &TMainForm::JvTreeView1SelectionChange);
    // One column: a node is its row. Selected by item, the bus's action on a node selects that
    // node; selected by row, the toolkit took the node's place among its siblings for a row of
    // the whole tree. The node selected becomes the current one, and is shown.
    JvTreeView1->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The lambda holds the tree pointer itself, so it does not depend on the member later.
    followBusSelection(JvTreeView1, [tree = JvTreeView1](const QModelIndex& node) {
        tree->setCurrentIndex(node);
    });
    // An issue node without a root decoration still opens with a double click or the keys.
}

void TMainForm::buildContentArea()
{
    // Created without a parent; buildWindow adds it to the splitter as the second widget.
    Panel1 = new QWidget;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* column = new QVBoxLayout(Panel1);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Image_Magazine = new QLabel(Panel1);
    Image_Magazine->setObjectName(QStringLiteral("Image_Magazine"));
    Image_Magazine->setAlignment(Qt::AlignCenter);
    // With Ignored the cover picture neither sets nor limits the panel's size, so the label
    // shrinks with the window.
    Image_Magazine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    column->addWidget(Image_Magazine, 1);
    nameControl(Image_Magazine, QStringLiteral("جلد مجله"));

    // Hidden at start; it shares the space the cover would take.
    emptyArchiveNote_ = new QLabel(
        QStringLiteral("این بایگانی هنوز هیچ مقاله‌ای ندارد."),
        Panel1);
    emptyArchiveNote_->setObjectName(QStringLiteral("emptyArchiveNote"));
    emptyArchiveNote_->setAlignment(Qt::AlignCenter);
    emptyArchiveNote_->hide();
    column->addWidget(emptyArchiveNote_, 1);

    // AdvPanel1 is created inside buildDetailsStrip with Panel1 as its parent, so Panel1 must
    // exist before this call.
    buildDetailsStrip();
    column->addWidget(AdvPanel1);

    Panel_Browser = new QWidget(Panel1);
    Panel_Browser->setObjectName(QStringLiteral("Panel_Browser"));
    auto* browserLayout = new QVBoxLayout(Panel_Browser);
    browserLayout->setContentsMargins(0, 0, 0, 0);
    WebBrowser1 = new viewer::PageBrowser(Panel_Browser);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    browserLayout->addWidget(WebBrowser1);
    nameControl(WebBrowser1->view(), QStringLiteral("متن مقاله"));
    // Title, author and text, as the page shows them, are what a screen reader reads.
    WebBrowser1->setReadingElements(
        {QStringLiteral("Title"), QStringLiteral("Autor"), QStringLiteral("Matn")});
    // The cover, the note and the page each have stretch 1; a hidden one takes no space, so the
    // one that is visible fills the area.
    column->addWidget(Panel_Browser, 1);

    // The details strip and the page stay hidden until something is shown in them.
    AdvPanel1->hide();
    Panel_Browser->hide();
}

void TMainForm::buildDetailsStrip()
{
    AdvPanel1 = new QFrame(Panel1);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    // 89 px holds the top and bottom margins of 8, the row spacing of 6, and about 33 px for each
    // of the two rows.
    AdvPanel1->setFixedHeight(89);
    AdvPanel1->setAutoFillBackground(true);
    QPalette white = AdvPanel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    AdvPanel1->setPalette(white);

    // font() here is the window font set in buildWindow, so the edits use that family at 15 px.
    const QFont editFont = pixelFont(font(), 15);
    auto makeEdit = [&](const char* name, bool centred) {
        auto* edit = new QLineEdit(AdvPanel1);
        edit->setObjectName(QString::fromLatin1(name));
        // The values come from the selected record; read-only edits still let the reader select
        // and copy them.
        edit->setReadOnly(true);
        edit->setFont(editFont);
        if (centred)
            edit->setAlignment(Qt::AlignCenter);
        return edit;
    };
    Edit_Title = makeEdit("Edit_Title", false);
    Edit_author = makeEdit("Edit_author", false);
    Edit_No1 = makeEdit("Edit_No1", true);
    Edit_PageNo = makeEdit("Edit_PageNo", true);
    Edit_No1->setFixedWidth(90);
    Edit_PageNo->setFixedWidth(90);

    // Right to left: each label stands right of its edit; the narrow edits at the left end.
    auto* grid = new QGridLayout(AdvPanel1);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // Each label goes in the given column and its edit in the next one; labelControl ties the
    // label to the edit for assistive technology.
    auto place = [&](const QString& caption, QLineEdit* edit, int row, int column) {
        auto* label = new QLabel(caption, AdvPanel1);
        labelControl(label, edit);
        grid->addWidget(label, row, column);
        grid->addWidget(edit, row, column + 1);
    };
    place(QStringLiteral("عنوان :"), Edit_Title, 0, 0);
    place(QStringLiteral("شماره مجله :"), Edit_No1, 0, 2);
    place(QStringLiteral("نویسنده:"), Edit_author, 1, 0);
    place(QStringLiteral("شماره صفحه :"), Edit_PageNo, 1, 2);
    // Only column 1, holding the title and author edits, stretches; the number edits stay at their
    // fixed 90 px.
    grid->setColumnStretch(1, 1);
}

} // namespace app

namespace app {

void TMainForm::buildKeyboard()
{
    // Tab walks the ribbon as it reads, top row first, then the groups from right to left (the
    // find group in its own order), then the catalogue, the details strip and the page.
    const QList<QWidget*> chain = {AdvToolBarPager1->collapseButton(),
                                   AdvGlowButton5,
                                   ComboBox1,
                                   AdvGlowButton1,
                                   AdvGlowButton2,
                                   AdvGlowButton3,
                                   AdvGlowButton4,
                                   AdvEdit_SearchCurrentText,
                                   AdvGlowButton_Search1,
                                   AdvGlowButton_Search2,
                                   JvFontComboBox1,
                                   JvFSizeComboBox1,
                                   agb_StrickOut,
                                   agb_Underline,
                                   agb_Italic,
                                   agb_Bold,
                                   JvTreeView1,
                                   Edit_Title,
                                   Edit_No1,
                                   Edit_author,
                                   Edit_PageNo,
                                   WebBrowser1};
    // Links each widget to the next: 22 widgets give 21 setTabOrder calls, ending at the page.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    // Each shortcut is owned by the window and its handler is connected through the guard like the
    // buttons' handlers.
    const auto shortcut = [this](const QKeySequence& keys, std::function<void()> handler) {
        guard::connectHandler(new QShortcut(keys, this), &QShortcut::activated, this,
                              std::move(handler));
    };
    // QKeySequence::Find is the platform's standard find key, Ctrl+F on most systems.
    shortcut(QKeySequence::Find, [this] { focusFindEdit(); });
    shortcut(QKeySequence(Qt::Key_F3), [this] { moveToMark(false); });
    // Shift+F3 moves through the marks in the opposite direction from F3.
    shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { moveToMark(true); });
}

} // namespace app

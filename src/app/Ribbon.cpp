// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Ribbon.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

// The caption label is a child placed along the bottom by resizeEvent, and this group filters its
// events to run the drag; page_ is kept so a floating group knows where home is.
RibbonGroup::RibbonGroup(const QString& caption, QWidget* ribbonPage)
    : QFrame(ribbonPage), caption_(new QLabel(caption, this)), page_(ribbonPage)
{
    setFrameShape(QFrame::StyledPanel);
    // A dynamic property matched by the skin style sheet's QFrame[ribbonGroup="true"] selector.
    setProperty("ribbonGroup", true);
    setAccessibleName(caption);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setProperty("ribbonCaption", true);
    QFont small = caption_->font();
    small.setPixelSize(13);
    caption_->setFont(small);
    caption_->setCursor(Qt::OpenHandCursor);
    caption_->installEventFilter(this);
}

QString RibbonGroup::caption() const
{
    return caption_->text();
}

void RibbonGroup::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The caption takes the bottom CaptionHeight pixels at full width; at Height 80 it spans y 62
    // to 80.
    caption_->setGeometry(0, height() - CaptionHeight, width(), CaptionHeight);
}

void RibbonGroup::setFloating(bool floating, const QPoint& globalPos)
{
    // Does nothing when the state is unchanged or the page is gone, since page_ is a QPointer and
    // is then null.
    if (floating == floating_ || !page_)
        return;
    floating_ = floating;
    if (floating) {
        const QSize size = this->size();
        // As a frameless tool window of the top-level window, the group becomes a window of its
        // own, so move takes globalPos as screen coordinates. The size is saved first and
        // restored, and setParent hides a widget, hence the show().
        setParent(page_->window(), Qt::Tool | Qt::FramelessWindowHint);
        resize(size);
        move(globalPos);
        show();
    } else {
        // Returns to the page at home_, the geometry Ribbon::addGroup gave it; setParent hid it,
        // so it is shown again.
        setParent(page_);
        setGeometry(home_);
        show();
    }
}

bool RibbonGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != caption_)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            // pressOffset_ is where in the group the press fell, so the group keeps that point
            // under the cursor while dragged. The press itself is not consumed.
            pressGlobal_ = e->globalPosition().toPoint();
            pressOffset_ = pressGlobal_ - mapToGlobal(QPoint(0, 0));
            dragging_ = true;
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!dragging_)
            return false;
        const QPoint global = e->globalPosition().toPoint();
        // A float starts only after the cursor has moved twice the platform drag distance in
        // Manhattan length. With a start distance of 10, a move of 12 right and 9 down (21) floats
        // the group, while 15 does not.
        if (!floating_ &&
            (global - pressGlobal_).manhattanLength() >= QApplication::startDragDistance() * 2)
            setFloating(true, global - pressOffset_);
        else if (floating_)
            move(global - pressOffset_);
        // Move events are consumed for as long as a drag is on, even below the threshold.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A floating group dropped within the page's rectangle docks; dropped elsewhere, it stays
        // floating where it is.
        if (dragging_ && floating_ && page_) {
            const QPoint onPage = page_->mapFromGlobal(e->globalPosition().toPoint());
            if (page_->rect().contains(onPage))
                setFloating(false);
        }
        dragging_ = false;
        return false;
    }
    // A double-click docks from either state; setFloating ignores it when already docked.
    case QEvent::MouseButtonDblClick:
        setFloating(false);
        return true;
    default:
        return false;
    }
}

Ribbon::Ribbon(QWidget* parent)
    : QFrame(parent), tabRow_(new QWidget(this)), page_(new QWidget(this)),
      collapse_(new QToolButton(tabRow_))
{
    // The skin style sheet selects on these object names (#AdvToolBarPager1, #AdvPanel1), so
    // renaming them drops the skin.
    setObjectName(QStringLiteral("AdvToolBarPager1"));
    page_->setObjectName(QStringLiteral("AdvPage1"));
    tabRow_->setObjectName(QStringLiteral("ribbonTabRow"));
    tabRow_->setFixedHeight(TabRowHeight);
    // Fixed heights: tab row 26 plus page 87 make FullHeight 113.
    page_->setFixedHeight(FullHeight - TabRowHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabRow_);
    layout->addWidget(page_);
    setFixedHeight(FullHeight);

    // The collapse button sits at the far end of the tab row.
    collapse_->setObjectName(QStringLiteral("ribbonCollapseButton"));
    collapse_->setAutoRaise(true);
    collapse_->setCheckable(true);
    collapse_->setFixedSize(22, 22);
    collapse_->setArrowType(Qt::UpArrow);
    collapse_->setToolTip(QStringLiteral("کوچک کردن نوار"));
    auto* row = new QHBoxLayout(tabRow_);
    row->setContentsMargins(4, 2, 4, 2);
    row->addStretch();
    row->addWidget(collapse_);
    // setCollapsed also sets the check state back, so calling it directly keeps the button in
    // step; its isChecked guard stops the resulting toggled signal from looping.
    connect(collapse_, &QToolButton::toggled, this, &Ribbon::setCollapsed);
}

RibbonGroup* Ribbon::addGroup(const QString& objectName, const QString& caption, int left,
                              int width)
{
    // Groups sit at absolute positions in the page, with no layout; top 3 plus Height 80 fits the
    // 87-pixel page. The home rectangle is stored so a floated group can return.
    auto* group = new RibbonGroup(caption, page_);
    group->setObjectName(objectName);
    const QRect home(left, 3, width, RibbonGroup::Height);
    group->setGeometry(home);
    group->setHome(home);
    return group;
}

bool Ribbon::isCollapsed() const
{
    // A hidden page means collapsed.
    return page_->isHidden();
}

void Ribbon::setCollapsed(bool collapsed)
{
    page_->setVisible(!collapsed);
    setFixedHeight(collapsed ? TabRowHeight : FullHeight);
    collapse_->setArrowType(collapsed ? Qt::DownArrow : Qt::UpArrow);
    collapse_->setToolTip(collapsed ? QStringLiteral("باز کردن نوار")
                                    : QStringLiteral("کوچک کردن نوار"));
    if (collapse_->isChecked() != collapsed)
        collapse_->setChecked(collapsed);
}

} // namespace app

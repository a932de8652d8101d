// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/PictureLink.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace app {

PictureLink::PictureLink(QWidget* parent) : QLabel(parent)
{
    // Tab focus only, so a mouse click does not give it the keyboard focus.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void PictureLink::keyPressEvent(QKeyEvent* event)
{
    // The three activating keys are consumed here and not passed on; any other key gets QLabel's
    // handling.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activate();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void PictureLink::paintEvent(QPaintEvent* event)
{
    // The picture is drawn first, and then, only while focused, the style's focus frame goes over
    // it inset by one pixel.
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

} // namespace app

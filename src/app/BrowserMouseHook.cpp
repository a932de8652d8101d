// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/BrowserMouseHook.h"

#include <QMouseEvent>
#include <QWidget>

namespace app {

BrowserMouseFilter::BrowserMouseFilter(QWidget* pageView, QObject* parent)
    : QObject(parent), pageView_(pageView)
{
}

bool BrowserMouseFilter::eventFilter(QObject* watched, QEvent* event)
{
    return BrowserMouseHook(watched, event, pageView_);
}

bool BrowserMouseHook(QObject* target, const QEvent* event, const QWidget* pageView)
{
    if (pageView == nullptr)
        return false;
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    if (static_cast<const QMouseEvent*>(event)->button() != Qt::RightButton)
        return false;
    // The page's input arrives at a child widget of the view that the engine creates; it may
    // be replaced when the page reloads, so the test is "inside the view", not one pointer.
    auto* widget = qobject_cast<QWidget*>(target);
    return widget != nullptr && (widget == pageView || pageView->isAncestorOf(widget));
}

} // namespace app

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPointer>

namespace app {

// Keeps right-button presses and releases away from the page: the page then shows no context
// menu and sees no right click. Everything else, a right double-click and a context menu asked
// for from the keyboard included, passes on unchanged.
class BrowserMouseFilter final : public QObject
{
    Q_OBJECT
public:
    explicit BrowserMouseFilter(QWidget* pageView, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> pageView_;
};

// The filter's decision for one event: true drops it.
bool BrowserMouseHook(QObject* target, const QEvent* event, const QWidget* pageView);

} // namespace app

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDeadlineTimer>
#include <QWidget>
#include <functional>

class QLabel;

namespace app {

// The splash: the periodical's title in its frame, without border, centred on the desktop.
// Pure white is transparent. A click closes it (this matters only when the start failed and
// left it on screen).
class TLogoForm final : public QWidget
{
    Q_OBJECT
public:
    explicit TLogoForm(QWidget* parent = nullptr);

    // Shows the splash and paints it as soon as the window system has put it on screen (under
    // a window manager that is later than the show), waiting for that at most a moment.
    void showAndPaint();

    // Keeps the splash painted until the deadline: the start does not return to the event loop
    // meanwhile, so the splash answers the window system itself. User input waits until after.
    void keepPaintedUntil(const QDeadlineTimer& deadline);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Image1Click();

    QLabel* Image1;
};

// Places a window of the given outer size at the centre of the rectangle that spans all
// screens, never left of or above it.
QPoint desktopCentre(const QSize& size);

// Runs `then` from the event loop once the widget's window is exposed (a window manager maps
// it in its own time), looking at short intervals, or once `boundMs` have passed; not at all
// when the widget is gone first.
void whenExposed(QWidget* widget, int boundMs, std::function<void()> then);

} // namespace app

// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/LogoForm.h"

#include "guard/HeldCommands.h"

#include <QApplication>
#include <QBitmap>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace app {

QPoint desktopCentre(const QSize& size)
{
    // For screens 1920x1080 at (0,0) and 1280x1024 at (1920,0), the union is 3200x1080 with centre
    // (1599, 539), so a 600x202 window goes to (1299, 438); the clamp puts a window larger than
    // the desktop at its top-left corner.
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens())
        desktop = desktop.united(screen->geometry());
    const QPoint centre = desktop.center() - QPoint(size.width() / 2, size.height() / 2);
    return {std::max(centre.x(), desktop.left()), std::max(centre.y(), desktop.top())};
}

void whenExposed(QWidget* widget, int boundMs, std::function<void()> then)
{
    // A child of the widget: deleting the widget deletes the timer, and with the widget as the
    // connection's context the call stops too.
    auto* poll = new QTimer(widget);
    const QDeadlineTimer bound(boundMs);
    QObject::connect(poll, &QTimer::timeout, widget, [widget, poll, bound, then = std::move(then)] {
        const QWindow* window = widget->windowHandle();
        if ((window == nullptr || !window->isExposed()) && !bound.hasExpired())
            return;
        // Stopped before `then` runs, so it runs once; deleted later because the timer is still
        // emitting this timeout.
        poll->stop();
        poll->deleteLater();
        then();
    });
    poll->start(10);
}

TLogoForm::TLogoForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Image1(new QLabel(this))
{
    setObjectName(QStringLiteral("LogoForm"));
    // Closing only hides the splash, so the owner's later delete stays valid.
    setAttribute(Qt::WA_DeleteOnClose, false);
    const QPixmap picture(QStringLiteral(":/art/splash.png"));
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(picture);
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without the picture, the form keeps a fixed size and gets no mask.
    const QSize size = picture.isNull() ? QSize(600, 202) : picture.size();
    Image1->setGeometry(QRect(QPoint(0, 0), size));
    setFixedSize(size);
    if (!picture.isNull())
        setMask(picture.createMaskFromColor(Qt::white, Qt::MaskInColor));
    move(desktopCentre(size));
}

void TLogoForm::showAndPaint()
{
    const guard::Wait wait;
    show();
    raise();
    // A window manager maps the window in its own time, and painting before that is lost: wait
    // for the window to be exposed, a second at most, looking at short intervals.
    if (QWindow* window = windowHandle(); window != nullptr && !window->isExposed()) {
        QEventLoop loop;
        whenExposed(this, 1000, [&loop] { loop.quit(); });
        // User input is held back, not lost, until a later loop takes it.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // repaint paints at once, before the event loop runs again.
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TLogoForm::keepPaintedUntil(const QDeadlineTimer& deadline)
{
    if (deadline.hasExpired())
        return;
    const guard::Wait wait;
    QEventLoop loop;
    // A precise timer: a coarse one (the default for long ones) may end the pause early.
    QTimer::singleShot(deadline.remainingTime(), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void TLogoForm::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    Image1Click();
}

void TLogoForm::Image1Click()
{
    close();
}

} // namespace app

#include "app/LogoForm.h"

#include <QApplication>
#include <QBitmap>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

namespace app {

QPoint desktopCentre(const QSize& size)
{
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens())
        desktop = desktop.united(screen->geometry());
    const QPoint centre = desktop.center() - QPoint(size.width() / 2, size.height() / 2);
    return {std::max(centre.x(), desktop.left()), std::max(centre.y(), desktop.top())};
}

TLogoForm::TLogoForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Image1(new QLabel(this))
{
    setObjectName(QStringLiteral("LogoForm"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    const QPixmap picture(QStringLiteral(":/art/splash.png"));
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(picture);
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QSize size = picture.isNull() ? QSize(600, 202) : picture.size();
    Image1->setGeometry(QRect(QPoint(0, 0), size));
    setFixedSize(size);
    if (!picture.isNull())
        setMask(picture.createMaskFromColor(Qt::white, Qt::MaskInColor));
    move(desktopCentre(size));
}

void TLogoForm::showAndPaint()
{
    show();
    raise();
    repaint();
    // Paint now: the first show does not return to the event loop until it ends.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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

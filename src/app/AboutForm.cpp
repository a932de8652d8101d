// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/AboutForm.h"

#include "app/Accessibility.h"
#include "app/LogoForm.h"
#include "app/PictureLink.h"
#include "guard/Handler.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

namespace app {

// Each address is used twice: as the accessible description of its picture and as the page that
// picture opens.
const char* const TAboutForm::PeriodicalSite = "https://kavresh.example.org/";
const char* const TAboutForm::PublisherSite = "https://nashr-kavresh.example.org/";

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), Panel1(new QFrame(this)),
      Image1(new PictureLink(Panel1)), Image2(new PictureLink(Panel1)), Memo1(new QLabel(Panel1))
{
    installAccessibleInterfaces();
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("درباره ..."));
    setLayoutDirection(Qt::RightToLeft);
    // The size is fixed before the panel takes rect(), so the panel covers the whole box.
    setFixedSize(507, 216);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);

    // A raised outer and a lowered inner bevel.
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(rect());
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    Panel1->setMidLineWidth(0);
    auto* inner = new QFrame(Panel1);
    // Inset by the outer frame's line width of 2, so the sunken bevel sits just inside the raised
    // one.
    inner->setGeometry(rect().adjusted(2, 2, -2, -2));
    inner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Clicks pass through to Panel1, whose filter turns a press into closing the box.
    inner->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Positions are the design's, measured from the left.
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(85, 10, 200, 102);
    Image1->setPixmap(QPixmap(QStringLiteral(":/art/about-title.png")));
    Image1->setScaledContents(true);
    // The name differs from the address, so the address becomes the description.
    nameControl(Image1, QStringLiteral("پایگاه اینترنتی مجله کاورش"),
                QString::fromLatin1(PeriodicalSite));
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(376, 24, 96, 175);
    Image2->setPixmap(QPixmap(QStringLiteral(":/art/about-emblem.png")));
    Image2->setScaledContents(true);
    nameControl(Image2, QStringLiteral("پایگاه اینترنتی انتشارات کاورش"),
                QString::fromLatin1(PublisherSite));
    // The pictures' own activation (keyboard or accessibility bus) opens the sites here; mouse
    // clicks take the event filter path instead.
    guard::connectHandler(Image1, &PictureLink::activated, this, &TAboutForm::Image1Click);
    guard::connectHandler(Image2, &PictureLink::activated, this, &TAboutForm::Image2Click);
    // Image2 sits to the right (x 376 against 85), so in right-to-left order Tab reaches it first.
    setTabOrder(Image2, Image1); // right to left

    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(30, 134, 314, 67);
    Memo1->setAlignment(Qt::AlignCenter);
    QFont memoFont = font();
    memoFont.setPixelSize(12);
    Memo1->setFont(memoFont);
    Memo1->setText(QStringLiteral(
        "مجله کاورش\n"
        "انتشارات کاورش\n"
        "تولید: ۱۴۰۵\n"
        "همه‌ی حقوق برای انتشارات کاورش محفوظ است."));

    // Presses on any child are seen here, so clicking the frame or the text also closes the box.
    for (QWidget* w : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(Image1),
                       static_cast<QWidget*>(Image2), static_cast<QWidget*>(Memo1)})
        w->installEventFilter(this);
    move(desktopCentre(size()));
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event)
{
    // The pictures open their sites and keep the box open; a click anywhere else closes it.
    const bool picture = watched == Image1 || watched == Image2;
    // Every press on a watched child is consumed, so none reaches the dialog's own mousePressEvent
    // and a press on a picture never closes the box.
    if (event->type() == QEvent::MouseButtonPress) {
        if (!picture)
            FormClick();
        return true;
    }
    // Only a left-button release opens a site; other releases fall through to the default
    // handling.
    if (event->type() == QEvent::MouseButtonRelease && picture &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Image1)
            Image1Click();
        else
            Image2Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutForm::mousePressEvent(QMouseEvent* event)
{
    // Reached by presses on the dialog itself, outside the filtered children.
    QDialog::mousePressEvent(event);
    FormClick();
}

void TAboutForm::FormClick()
{
    close();
}

void TAboutForm::Image1Click()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(PeriodicalSite)));
}

void TAboutForm::Image2Click()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(PublisherSite)));
}

} // namespace app

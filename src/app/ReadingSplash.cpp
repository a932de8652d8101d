// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/ReadingSplash.h"

#include "app/LogoForm.h"
#include "guard/HeldCommands.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QRegion>

namespace app {
namespace {

// Shorter reads go by without a window of their own.
constexpr qint64 kShowAfterMs = 300;

} // namespace

ReadingSplash::ReadingSplash()
    : form_(std::make_unique<TLogoForm>()), status_(new QLabel(form_.get()))
{
    status_->setObjectName(QStringLiteral("ReadingStatus"));
    status_->setAlignment(Qt::AlignCenter);
    status_->setLayoutDirection(Qt::RightToLeft);
    status_->setAutoFillBackground(true);
    QPalette palette = status_->palette();
    palette.setColor(QPalette::Window, QColor(0xfb, 0xf5, 0xe6));
    palette.setColor(QPalette::WindowText, QColor(0x2b, 0x4a, 0x4a));
    status_->setPalette(palette);
    // Inside the frame, below the subtitle; the splash's mask would hide it otherwise.
    QFont font = status_->font();
    font.setPixelSize(11);
    status_->setFont(font);
    const QRect strip(form_->width() / 4, form_->height() - 31, form_->width() / 2, 15);
    status_->setGeometry(strip);
    if (!form_->mask().isEmpty())
        form_->setMask(form_->mask().united(strip));
    elapsed_.start();
}

ReadingSplash::~ReadingSplash() = default;

bool ReadingSplash::progress(std::uint64_t bytesRead)
{
    if (shown_ && !form_->isVisible())
        return false;
    if (!shown_ && elapsed_.elapsed() < kShowAfterMs)
        return true;
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    // The seconds move on even while a damaged file gives little: the reading has not stopped.
    status_->setText(QStringLiteral("در حال خواندن بایگانی… %1 مگابایت، %2 ثانیه")
                         .arg(persian.toString(double(bytesRead) / (1 << 20), 'f', 1),
                              persian.toString(elapsed_.elapsed() / 1000)));
    if (!shown_) {
        shown_ = true;
        form_->showAndPaint();
    }
    // The main window is not shown yet: the only input there is to take is the click on the
    // splash that ends the reading.
    const guard::Wait wait;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    return form_->isVisible();
}

void ReadingSplash::waiting()
{
    if (!shown_ && elapsed_.elapsed() < kShowAfterMs)
        return;
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    status_->setText(
        QStringLiteral("در حال خواندن متن‌های بایگانی… %1 ثانیه")
            .arg(persian.toString(elapsed_.elapsed() / 1000)));
    if (!shown_) {
        shown_ = true;
        form_->showAndPaint();
    }
    const guard::Wait wait;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
}

} // namespace app

// SPDX-License-Identifier: GPL-3.0-or-later

#include "guard/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace guard {

namespace {

MessageBox::Presenter& presenter()
{
    static MessageBox::Presenter p;
    return p;
}

// The box belongs to the active window. While the splash is up no window is active, and the
// splash is kept on top: the box then belongs to it, so it stands above it and can be read.
QWidget* owner()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return window;
    return nullptr;
}

void present(MessageBox::Kind kind, const QString& text)
{
    if (presenter()) {
        presenter()(kind, text);
        return;
    }
    QMessageBox box(kind == MessageBox::Kind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QStringLiteral("مجله کاورش"), text, QMessageBox::Ok, owner());
    // Messages quote the archive and errors (table names, terms): shown as text, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setLayoutDirection(Qt::RightToLeft);
    if (box.parentWidget() != nullptr &&
        box.parentWidget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

} // namespace

void MessageBox::information(const QString& text)
{
    present(Kind::Information, text);
}

void MessageBox::error(const QString& text)
{
    present(Kind::Error, text);
}

void MessageBox::setPresenter(Presenter p)
{
    presenter() = std::move(p);
}

} // namespace guard

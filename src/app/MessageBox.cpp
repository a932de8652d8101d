/*
 * Shows information and error messages along one path: a replaceable presenter function if one is
 * set, otherwise a modal right-to-left Qt message box over the active window. setPresenter swaps
 * that function for every later message.
 */
#include "app/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace app {

namespace {

MessageBox::Presenter& presenter()
{
    // A function-local static, so it is created on first use and shared by every call.
    static MessageBox::Presenter p;
    return p;
}

void present(MessageBox::Kind kind, const QString& text)
{
    // An empty presenter, the default, falls through to the modal box.
    if (presenter()) {
        presenter()(kind, text);
        return;
    }
    QMessageBox box(kind == MessageBox::Kind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QStringLiteral("مجله کاورش"), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setLayoutDirection(Qt::RightToLeft);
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

} // namespace app

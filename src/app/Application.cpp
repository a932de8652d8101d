#include "app/Application.h"

#include "app/MessageBox.h"

#include <QLoggingCategory>
#include <stdexcept>

namespace app {

namespace {
Q_LOGGING_CATEGORY(lcApp, "kavresh.app")
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("kavresh"));
    // No display name: the toolkit would append it to every window title, and each window's
    // caption is exactly its own.
    setOrganizationName(QStringLiteral("kavresh"));
    // The installed menu entry's name, so a desktop matches the window to its entry and icon.
    setDesktopFileName(QStringLiteral("org.example.kavresh.Reader"));
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showException(std::current_exception());
        return false;
    }
}

void Application::showException(std::exception_ptr error)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("Unknown error");
    }
    qCWarning(lcApp).noquote() << text;
    MessageBox::error(text);
}

bool runHandler(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (...) {
        Application::showException(std::current_exception());
        return false;
    }
}

} // namespace app

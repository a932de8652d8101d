// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Application.h"

#include "guard/Handler.h"
#include "guard/HeldCommands.h"

#include <QWindow>

namespace app {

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
        // The reader's input reaches a window first: commands from outside held until now go
        // before it.
        if (event->spontaneous() && guard::isUserInput(event) && receiver->isWindowType())
            guard::beforeUserInput();
        // The toolkit delivers each call from the accessibility bus as an event to its adaptor.
        if (event->type() == QEvent::MetaCall &&
            qstrcmp(receiver->metaObject()->className(), "AtSpiAdaptor") == 0) {
            const guard::BusCall call;
            return QApplication::notify(receiver, event);
        }
        return QApplication::notify(receiver, event);
    } catch (...) {
        guard::showException(std::current_exception());
        return false;
    }
}

} // namespace app

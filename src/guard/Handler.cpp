// SPDX-License-Identifier: GPL-3.0-or-later

#include "guard/Handler.h"

#include "guard/HeldCommands.h"
#include "guard/MessageBox.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace guard {

namespace {
Q_LOGGING_CATEGORY(lcGuard, "kavresh.guard")
}

// The exception is rethrown only to read it. A std::exception gives its what() text, decoded as
// UTF-8, and anything else gives a translated generic text. The text is logged under the guard
// category and then shown in an error box, after which the program goes on.
void showException(std::exception_ptr error)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QCoreApplication::translate("guard", "Unknown error");
    }
    qCWarning(lcGuard).noquote() << text;
    MessageBox::error(text);
}

bool runHandler(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (...) {
        showException(std::current_exception());
        return false;
    }
}

void runHandlerInTurn(QObject* context, std::function<void()> handler)
{
    // Inside a bus call the handler is posted rather than run, so it waits its turn like any
    // command from outside; otherwise it runs at once.
    if (inBusCall())
        postCommand(context, [handler = std::move(handler)] { runHandler(handler); });
    else
        runHandler(handler);
}

} // namespace guard

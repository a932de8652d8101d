// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QApplication>

namespace app {

// The application object. An error that reaches the event loop goes to the default handler
// (guard::showException), like one raised by a handler run through guard::runHandler.
class Application final : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace app

#pragma once

#include <QApplication>
#include <exception>
#include <functional>

namespace app {

// The application object. Its default handler shows an error's own message in a message box and
// lets the program go on; every event handler of the program runs through runHandler, so an
// error ends only the handler in which it arose.
class Application final : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    static void showException(std::exception_ptr error);
};

// Runs one event handler; an exception it raises goes to the application's default handler.
// Answers whether the handler ran to its end.
bool runHandler(const std::function<void()>& handler);

} // namespace app

// SPDX-License-Identifier: GPL-3.0-or-later

#include "guard/HeldCommands.h"

#include <QPointer>
#include <vector>

namespace guard {
namespace {

struct Held
{
    QPointer<QObject> context;
    std::function<void()> command;
};

// GUI thread only, as the waits and the posting are.
int depth = 0;
std::vector<Held> held;

void runOrHold(Held command)
{
    if (!command.context)
        return;
    if (depth > 0) {
        held.push_back(std::move(command));
        return;
    }
    command.command();
}

void post(Held command)
{
    QObject* const context = command.context;
    if (!context)
        return;
    QMetaObject::invokeMethod(
        context, [command = std::move(command)]() mutable { runOrHold(std::move(command)); },
        Qt::QueuedConnection);
}

} // namespace

Wait::Wait()
{
    ++depth;
}

Wait::~Wait()
{
    if (--depth > 0 || held.empty())
        return;
    // Posted again rather than run here: the command that waited goes on first.
    std::vector<Held> commands;
    commands.swap(held);
    for (Held& command : commands)
        post(std::move(command));
}

void postCommand(QObject* context, std::function<void()> command)
{
    post({context, std::move(command)});
}

} // namespace guard

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <exception>
#include <functional>

namespace guard {

// The program's default error handler: shows an error's own message in a message box; the
// program goes on.
void showException(std::exception_ptr error);

// Runs one event handler; an exception it raises goes to the default handler, so an error ends
// only the handler in which it arose. Answers whether the handler ran to its end.
bool runHandler(const std::function<void()>& handler);

// Runs a handler through runHandler; one set off by a call from the accessibility bus runs as
// a command from outside, on `context`'s turn (HeldCommands.h).
void runHandlerInTurn(QObject* context, std::function<void()> handler);

// Connects a signal to one of the receiver's handlers, run through runHandlerInTurn.
template <typename Sender, typename Signal, typename Receiver, typename T>
QMetaObject::Connection connectHandler(const Sender* sender, Signal signal, Receiver* receiver,
                                       void (T::*handler)())
{
    return QObject::connect(sender, signal, receiver, [receiver, handler] {
        runHandlerInTurn(receiver, [receiver, handler] { (receiver->*handler)(); });
    });
}

// The same for a handler that is a function of the receiver's (a shortcut's action, say).
template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection connectHandler(const Sender* sender, Signal signal, Receiver* receiver,
                                       std::function<void()> handler)
{
    return QObject::connect(sender, signal, receiver, [receiver, handler = std::move(handler)] {
        runHandlerInTurn(receiver, handler);
    });
}

} // namespace guard

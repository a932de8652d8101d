// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A command that comes from outside the reader's own keyboard and mouse (the accessibility bus
// posts presses, toggles, choices and selections) never runs inside another command. It runs
// once the command in progress has ended, including the message boxes and dialogs it opened,
// in the order such commands came; while a modal window is up, a command on that window's own
// controls runs as a click there would, and one on a window the modal window blocks waits for
// it to close. Inside a wait that runs posted events (for the page's answer, a long text still
// loading) every such command is held. Inside a busy wait that refuses the reader's input (the
// word processor), a command on a window other than the one the wait allows is refused as a
// click there is, and the wait is told so that it can say why.

#include <QObject>
#include <functional>

class QEvent;
class QWidget;

namespace guard {

// Marks a wait that runs posted events, for its lifetime. Waits nest.
class Wait final
{
public:
    Wait();
    ~Wait();
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;
};

// Marks a wait that refuses the reader's input, for its lifetime: commands on `allowed` (and
// the windows it holds) run, others are refused and `refused` is called for each.
class Busy final
{
public:
    explicit Busy(std::function<void()> refused);
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

    void allow(QWidget* window);
};

// Runs `command` from the event loop by the rule above; not at all when `context` is gone by
// then. A widget context is the control the command acts on.
void postCommand(QObject* context, std::function<void()> command);

// Marks the delivery of a call from the accessibility bus, for its lifetime. A handler that a
// call sets off (a text set over the bus changes the text, whose handler applies it) is run
// as a command from outside: the call itself only changes what it names.
class BusCall final
{
public:
    BusCall();
    ~BusCall();
    BusCall(const BusCall&) = delete;
    BusCall& operator=(const BusCall&) = delete;
};

bool inBusCall();

// Called as input from the reader's keyboard and mouse is delivered: commands held until now
// that may run go first, so that the order between the two is fixed.
void beforeUserInput();

// Whether an event is input from the reader's keyboard or mouse.
bool isUserInput(const QEvent* event);

} // namespace guard

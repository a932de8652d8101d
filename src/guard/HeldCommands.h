// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The program waits inside a command in a few places (for the page's answer, a long text still
// loading, the word processor), letting posted events run meanwhile so that the window paints
// and the wait can tell how long it takes. A command posted from outside the reader's own input
// (the accessibility bus posts its presses) must not run inside such a wait: it would run in
// the middle of the command that waits, which then goes on over what it did (the page of
// another article, a preview of a page about to change). Such commands are held while any
// wait lasts and run afterwards, in the order they came.

#include <QObject>
#include <functional>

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

// Runs `command` from the event loop once no Wait is in progress; not at all when `context` is
// gone by then.
void postCommand(QObject* context, std::function<void()> command);

} // namespace guard

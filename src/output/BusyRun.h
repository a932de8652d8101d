// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>

namespace output {

struct BusyOptions
{
    // What the window that offers to stop waiting says.
    QString waitingText;
    // How long the busy cursor alone stands for the wait before that window shows.
    std::chrono::milliseconds offerAfter{3000};
    // Called on the calling thread when the caller stops waiting before the work is done; it
    // should make the work end soon (for example by dropping the link the work hangs on).
    std::function<void()> abandon;
    // After abandon, how long to wait for the work to end before leaving it behind.
    std::chrono::milliseconds settle{1000};
};

enum class BusyOutcome {
    Done,     // the work ended; its exception, if any, was raised again
    Stopped,  // the reader chose to stop waiting
    Quitting, // the program is ending
};

// Runs slow blocking work (starting the office, calls into it) on a worker thread. The calling
// GUI thread keeps its event loop: the windows paint and can be closed, while mouse and keys are
// held back from them under a busy cursor. After offerAfter a small window offers to stop
// waiting. When the work ends its exception is raised again here. When the reader stops
// waiting, or the program ends meanwhile, `abandon` runs and the call returns without waiting
// for the work beyond `settle`; the work sees `stopped` set. The work must then not rely on
// anything of the caller's that may be gone: give it copies. Without a running application,
// or off the GUI thread, the work runs in place.
BusyOutcome runBusy(const std::function<void(const std::atomic<bool>& stopped)>& work,
                    const BusyOptions& options = {});

} // namespace output

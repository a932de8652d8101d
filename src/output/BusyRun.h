#pragma once

#include <functional>

namespace output {

// Runs slow blocking work (starting the office, calls into it) on a worker thread. The
// calling GUI thread waits in a local event loop that keeps the windows painted but takes
// no user input, under a busy cursor. An exception of the work is raised again here, on the
// calling thread. Without a running application the work runs in place.
void runBusy(const std::function<void()>& work);

} // namespace output

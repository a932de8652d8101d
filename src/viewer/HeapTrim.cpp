// SPDX-License-Identifier: GPL-3.0-or-later

#include "viewer/HeapTrim.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace viewer {

HeapTrim::HeapTrim(QObject* parent, std::function<void()> release)
    : QObject(parent), release_(std::move(release))
{
    // Single-shot and never restarted while running, so a burst of changes gets one trim, DelayMs
    // after its first change rather than its last.
    delay_.setSingleShot(true);
    delay_.setInterval(DelayMs);
    connect(&delay_, &QTimer::timeout, this, [this] {
        // Release runs before the trim so that what it frees is returned too.
        if (release_)
            release_();
        trimNow();
    });
}

void HeapTrim::afterChange()
{
    if (!delay_.isActive())
        delay_.start();
}

bool HeapTrim::trimNow()
{
#if defined(__GLIBC__)
    // malloc_trim answers 1 when memory went back, 0 otherwise.
    return malloc_trim(0) != 0;
#else
    return false;
#endif
}

} // namespace viewer

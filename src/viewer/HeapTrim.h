// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace viewer {

// Hands the heap that a page change freed back to the system once the page has been quiet a
// while. Writing an article frees about as much as it allocates, much of it on the page
// engine's threads, whose separate heaps the C library keeps when freed; with assistive
// technology attached, the page's accessibility tree adds as much again, and the kept heaps
// grew with every article shown. Trimming a moment after a change keeps them flat; what the
// page engine leaves behind of that tree is removed first (viewer/AccessibleLeftovers.h).
class HeapTrim final : public QObject
{
    Q_OBJECT
public:
    // `release`, when given, runs before each trim, to free what is no longer needed.
    explicit HeapTrim(QObject* parent = nullptr, std::function<void()> release = {});

    // Trims DelayMs after a change, so at most once in that time however fast changes come
    // (a trim walks the whole heap: a few milliseconds).
    void afterChange();
    // Trims now; answers whether the C library gave memory back.
    static bool trimNow();

    static constexpr int DelayMs = 1000;

private:
    QTimer delay_;
    std::function<void()> release_;
};

} // namespace viewer

// SPDX-License-Identifier: GPL-3.0-or-later

#include "LaterValues.h"

#include "ArchiveError.h"

#include <QScopeGuard>
#include <chrono>

namespace archive {
namespace {

// Both the gap between feedback calls and the longest single sleep before a waiter checks the
// clock again.
constexpr std::chrono::milliseconds kFeedbackInterval{100};

} // namespace

void LaterValues::begin(std::vector<QByteArray> tables, std::vector<Column> columns)
{
    const std::lock_guard lock(mutex_);
    tables_ = std::move(tables);
    columns_ = std::move(columns);
}

// The pair (table, rowid) is an exclusive bound that rowReady compares against; every waiter is
// woken to check it again.
void LaterValues::advance(int table, qint64 rowid)
{
    {
        const std::lock_guard lock(mutex_);
        table_ = table;
        rowid_ = rowid;
    }
    changed_.notify_all();
}

void LaterValues::finish()
{
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    changed_.notify_all();
}

// The first message wins, and a failure after finish is ignored, so a completed load never raises.
void LaterValues::fail(const QString& message)
{
    {
        const std::lock_guard lock(mutex_);
        if (!done_ && !failure_)
            failure_ = message;
    }
    changed_.notify_all();
}

// There is no notify, because awaitRelease waits only for the hold to end.
void LaterValues::hold()
{
    const std::lock_guard lock(mutex_);
    held_ = true;
}

void LaterValues::release()
{
    {
        const std::lock_guard lock(mutex_);
        held_ = false;
    }
    changed_.notify_all();
}

bool LaterValues::held() const
{
    const std::lock_guard lock(mutex_);
    return held_;
}

bool LaterValues::awaitRelease(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return !held_; });
}

void LaterValues::setFeedback(std::function<void(bool)> feedback)
{
    const std::lock_guard lock(mutex_);
    feedback_ = std::move(feedback);
}

bool LaterValues::complete() const
{
    const std::lock_guard lock(mutex_);
    return done_;
}

bool LaterValues::waiting(const QByteArray& table, const QByteArray& column) const
{
    const std::lock_guard lock(mutex_);
    if (done_)
        return false;
    for (const Column& c : columns_)
        if (c.table.compare(table, Qt::CaseInsensitive) == 0 &&
            c.column.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Called with the mutex held from waitUntil's predicate. After advance(1, 50), table 0 is ready at
// any rowid and table 1 below rowid 50, but neither (1, 50) nor (2, 0) is.
bool LaterValues::rowReady(int table, qint64 rowid) const
{
    return table < table_ || (table == table_ && rowid < rowid_);
}

// done_ is checked first, so a finished load returns even if the predicate is false; a recorded
// failure raises even when the row is ready.
template <typename Ready> void LaterValues::waitUntil(Ready ready) const
{
    std::function<void(bool)> told; // the feedback called, to be told that the wait is over
    // On any exit, a throw included, the guard tells the feedback false, but only if the feedback
    // was called.
    const auto over = qScopeGuard([&told] {
        if (told)
            told(false);
    });
    auto nextFeedback = std::chrono::steady_clock::now() + kFeedbackInterval;
    std::unique_lock lock(mutex_);
    // A waiter lifts the hold so the loading thread is not kept stopped while someone needs its
    // values.
    if (held_) {
        held_ = false;
        changed_.notify_all();
    }
    for (;;) {
        if (done_ || (!failure_ && ready()))
            return;
        if (failure_) {
            const QString message = *failure_;
            lock.unlock();
            throw ArchiveError(message);
        }
        // A timeout and a wake-up both lead back to the checks at the top of the loop.
        changed_.wait_for(lock, kFeedbackInterval);
        // Values keep coming while a wait lasts: the feedback goes by the clock.
        if (feedback_ && std::chrono::steady_clock::now() >= nextFeedback) {
            // Without the lock: the feedback paints, and the loading thread goes on meanwhile.
            told = feedback_;
            lock.unlock();
            told(true);
            lock.lock();
            // The next call is timed from when the feedback returns, so a slow paint does not
            // cause calls back to back.
            nextFeedback = std::chrono::steady_clock::now() + kFeedbackInterval;
        }
    }
}

void LaterValues::waitForAll() const
{
    // The predicate is never true, so this returns only once the load finishes, or raises if it
    // fails.
    waitUntil([] { return false; });
}

void LaterValues::waitForRow(const QByteArray& table, qint64 rowid) const
{
    int index = -1;
    {
        const std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < tables_.size() && index < 0; ++i)
            if (tables_[i].compare(table, Qt::CaseInsensitive) == 0)
                index = int(i);
    }
    // A table missing from begin's list has no late values, so there is nothing to wait for.
    if (index < 0)
        return; // no value of that table comes later
    waitUntil([this, index, rowid] { return rowReady(index, rowid); });
}

} // namespace archive

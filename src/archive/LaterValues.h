// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The long values an archive's helper sends after every table's rows. While they arrive (on the
// loading thread) the rows are there with those values still NULL: a statement that could see
// one waits, and a value read by row id waits for its row. Shared by the loading thread, the
// connection and the data sets.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace archive {

class LaterValues final
{
public:
    struct Column
    {
        QByteArray table;
        QByteArray column;
    };

    // The loading side. `tables`: every table in the order of the stream; `columns`: those
    // whose values come later. Given before anyone reads.
    void begin(std::vector<QByteArray> tables, std::vector<Column> columns);
    // Every row of the tables before `table`, and of `table` below `rowid`, is whole.
    void advance(int table, qint64 rowid);
    void finish();
    // The load ended without every value: each wait, now or later, raises ArchiveError(message).
    void fail(const QString& message);

    // While held, the loading thread does not begin, or stops between two pieces of what it
    // reads (it may be given a moment of quiet, as the start of the program is); any wait
    // lets it go, as release does.
    void hold();
    void release();
    bool held() const;
    // The loading side: waits up to `limit` for the hold to end; answers whether it has.
    bool awaitRelease(std::chrono::milliseconds limit) const;

    // Called with true about every 100 ms on the waiting thread while a wait lasts, and once
    // with false when a wait that called it ends.
    void setFeedback(std::function<void(bool waiting)> feedback);

    bool complete() const;
    bool waiting(const QByteArray& table, const QByteArray& column) const;
    // Raise ArchiveError when the load failed.
    void waitForAll() const;
    void waitForRow(const QByteArray& table, qint64 rowid) const;

private:
    bool rowReady(int table, qint64 rowid) const;
    template <typename Ready> void waitUntil(Ready ready) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<QByteArray> tables_;
    std::vector<Column> columns_;
    bool done_ = false;
    mutable bool held_ = false;
    std::optional<QString> failure_;
    int table_ = 0;
    qint64 rowid_ = 0;
    std::function<void(bool)> feedback_;
};

} // namespace archive

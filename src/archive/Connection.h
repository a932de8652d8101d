// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace archive {

class BackgroundLoad;
class LaterValues;
struct LeftOutTable;
struct LoadOptions;

// The archive connection. Connecting reads every user table of the Jet file through the
// reading helper (a separate process, since libmdb is not safe on damaged files) into an
// SQLite database; every statement then runs there as written. The file itself is only read.
// The database lives in a private temporary file, removed as soon as it is opened, so that an
// archive larger than memory opens and nothing is left behind, even after a crash.
class Connection final
{
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<path>;..." (keys case-insensitive).
    void SetConnectionString(const QString& text);
    QString ConnectionString() const { return connectionString_; }

    // Opening raises ArchiveError naming the file and the cause; closing drops the data.
    void SetConnected(bool connected);
    // Starts connecting on a thread of the connection's own and returns at once, so that the
    // caller can go on while the rows load; SetConnected(true) then waits for it, calling the
    // progress callback on its own thread as it would, and raises what connecting raised.
    // Another connection string, disconnecting or the connection's end drop it.
    void startConnecting();
    bool Connected() const { return db_ != nullptr; }

    // Where the reading helper lives; by default beside the running executable.
    void setHelperPath(const QString& path) { helperPath_ = path; }
    QString helperPath() const;

    // The helper is taken to hang when its output stops for this long.
    void setStallTimeout(std::chrono::milliseconds timeout) { stallTimeout_ = timeout; }
    // The whole load ends after this long; by default derived from the file's size.
    void setLoadDeadline(std::chrono::milliseconds deadline) { loadDeadline_ = deadline; }
    // Called about every 100 ms while connecting, with the bytes read so far; answering false
    // ends the connecting with archive::LoadEnded.
    void setLoadProgress(std::function<bool(std::uint64_t)> progress)
    {
        loadProgress_ = std::move(progress);
    }

    // Connecting returns once every table's rows are loaded; the long texts follow on a thread
    // of the connection's own. A statement that could see one not yet loaded waits for them,
    // and a data set's long value read by row id waits for its row (see LaterValues).
    void setLoadLaterInBackground(bool background) { laterInBackground_ = background; }
    // With the above: the long texts' thread waits until releaseLater(), or until something
    // needs a text, so that it takes no time from the first steps after connecting.
    void setHoldLater(bool hold) { holdLater_ = hold; }
    void releaseLater();
    // Holds the long texts' thread again, between two pieces of what it reads, until
    // releaseLater() or a wait for a text.
    void holdLaterAgain();
    // Called with true about every 100 ms while a statement or a read waits for the long
    // texts, and with false when such a wait ends.
    void setWaitFeedback(std::function<void(bool)> feedback);
    // Called on the main thread with the message when the long texts cannot be loaded after
    // connecting; every read that needs them then raises ArchiveError with that message.
    void setLaterFailure(std::function<void(const QString&)> failed)
    {
        laterFailed_ = std::move(failed);
    }
    // Why the named table was left out of the load (damage found in it, while the rest of the
    // file is sound), as the cause of a statement's failure; empty when it was not.
    QString leftOutCause(const QString& table) const;

    // The long texts still coming, or null when everything is loaded.
    std::shared_ptr<LaterValues> laterValues() const;

    // The file named by the connection string (absolute; backslashes read as separators).
    // Raises ArchiveError when the provider is not Jet 4.0 or no Data Source is given.
    QString dataSource() const;

    sqlite3* handle() const { return db_.get(); }
    // Shares the database with a result that reads from it later; it stays open as long as
    // such a result does, even when the connection is closed.
    std::shared_ptr<sqlite3> database() const { return db_; }

private:
    struct Opened;
    struct Pending;
    LoadOptions loadOptions() const;
    // Opens the database of `file` and loads the rows into it.
    static Opened open(const QString& file, const LoadOptions& options);
    void adopt(Opened opened);
    Opened awaitPending();
    void dropPending();

    QString connectionString_;
    QString helperPath_;
    std::chrono::milliseconds stallTimeout_{5000};
    std::chrono::milliseconds loadDeadline_{0};
    std::function<bool(std::uint64_t)> loadProgress_;
    bool laterInBackground_ = false;
    bool holdLater_ = false;
    std::function<void(bool)> waitFeedback_;
    std::function<void(const QString&)> laterFailed_;
    std::shared_ptr<sqlite3> db_;
    // Declared after the database: destroyed first, its thread writes into it.
    std::unique_ptr<BackgroundLoad> background_;
    std::unique_ptr<Pending> pending_;
    std::vector<LeftOutTable> leftOut_;
};

} // namespace archive

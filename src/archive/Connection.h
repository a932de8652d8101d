#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

struct sqlite3;

namespace archive {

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

    // The file named by the connection string (absolute; backslashes read as separators).
    // Raises ArchiveError when the provider is not Jet 4.0 or no Data Source is given.
    QString dataSource() const;

    sqlite3* handle() const { return db_.get(); }
    // Shares the database with a result that reads from it later; it stays open as long as
    // such a result does, even when the connection is closed.
    std::shared_ptr<sqlite3> database() const { return db_; }

private:
    QString connectionString_;
    QString helperPath_;
    std::chrono::milliseconds stallTimeout_{5000};
    std::chrono::milliseconds loadDeadline_{0};
    std::function<bool(std::uint64_t)> loadProgress_;
    std::shared_ptr<sqlite3> db_;
};

} // namespace archive

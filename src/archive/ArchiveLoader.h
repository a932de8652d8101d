// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Fills an SQLite database with every user table of a Jet file, read by the helper process.

#include "errors/Error.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

struct sqlite3;

namespace archive {

struct LoadOptions
{
    QString helperPath;
    // The helper is taken to hang when its output stops for this long.
    std::chrono::milliseconds stallTimeout{5000};
    // The whole load ends by then even if the helper keeps sending; 0: derived from the size.
    std::chrono::milliseconds deadline{0};
    // Called about every 100 ms while reading, with the bytes received so far; answering false
    // ends the load with LoadEnded.
    std::function<bool(std::uint64_t)> progress;
    // The long values the helper sends after the rows are stored by a thread of the load's
    // own after loadArchive returns, rather than before.
    bool laterInBackground = false;
    // That thread begins only when LaterValues::release is called or something waits for them.
    bool laterHeld = false;
    // Called on that thread with the message when the values sent later cannot be loaded.
    std::function<void(const QString&)> laterFailed;
    // Tables whose damage refuses the file (names compared without regard to case); a damaged
    // table besides them is left out. Only their long values are sent later.
    QStringList wholeTables;
};

// A table of the file that damage kept out of the load, and what was found.
struct LeftOutTable
{
    QString name;
    QString reason;
};

class ArchiveLoad;
class LaterValues;

// The long values of a load still coming after loadArchive returned, stored by a thread that
// the destruction of this ends (and the helper with it) within about 100 ms.
class BackgroundLoad final
{
public:
    BackgroundLoad(std::unique_ptr<ArchiveLoad> load, std::function<void(const QString&)> failed);
    ~BackgroundLoad();
    BackgroundLoad(const BackgroundLoad&) = delete;
    BackgroundLoad& operator=(const BackgroundLoad&) = delete;

    const std::shared_ptr<LaterValues>& values() const { return values_; }

private:
    std::unique_ptr<ArchiveLoad> load_;
    std::shared_ptr<LaterValues> values_;
    std::thread thread_;
};

// The load was ended by the progress callback, not by the file.
class LoadEnded final : public errors::Error
{
public:
    using Error::Error;
};

// How long a file of this size may take to load: many times what an undamaged one needs.
std::chrono::milliseconds loadDeadline(qint64 fileSize);

// `Cannot open the archive "<file>": <cause>`
QString cannotOpenMessage(const QString& file, const QString& cause);

struct LoadResult
{
    // The long values still coming (null when there are none left).
    std::unique_ptr<BackgroundLoad> background;
    std::vector<LeftOutTable> leftOut;
};

// Loads in one transaction; on any failure raises ArchiveError naming the file and the cause,
// and the database is to be thrown away. With options.laterInBackground, returns when every
// table's rows are stored, and the background load goes on storing the long values sent later.
LoadResult loadArchive(const QString& file, sqlite3* db, const LoadOptions& options);

} // namespace archive

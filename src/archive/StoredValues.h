// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Sqlite.h"

#include <QByteArray>
#include <memory>
#include <vector>

namespace archive {

// The long values of a data set's result that stay in the archive: read by the row id of their
// table when asked for. Holds the database open for them.
class LaterValues;

class StoredValues final
{
public:
    // `origins`: for each column of the result, the column of `table` it comes straight from,
    // or empty. `later`: the long values still loading, or null.
    StoredValues(std::shared_ptr<sqlite3> db, QByteArray table, QByteArray rowidName,
                 std::vector<QByteArray> origins, std::shared_ptr<LaterValues> later);

    // Whether values of this result column can be left in the archive.
    bool holds(int source) const;
    // Whether values of this result column are still loading: every one is read later.
    bool loading(int source) const;

    struct Value
    {
        int type; // SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL
        QByteArray bytes;
    };
    // The value of the result column in the row with this id, as text or blob bytes, once its
    // row is loaded. Raises ArchiveError when it cannot be read.
    Value read(int source, qint64 rowid) const;

    // Values shorter than this are copied: a title or a name is read too often to fetch.
    static constexpr int kLongValue = 512;

private:
    std::shared_ptr<sqlite3> db_;
    QByteArray table_;
    QByteArray rowidName_;
    std::vector<QByteArray> origins_;
    std::shared_ptr<LaterValues> later_;
    mutable std::vector<sqlite::Statement> lookups_; // one per result column, made when needed
};

} // namespace archive

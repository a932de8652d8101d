#pragma once

#include "Sqlite.h"

#include <QByteArray>
#include <memory>
#include <vector>

namespace archive {

// The long values of a data set's result that stay in the archive: read by the row id of their
// table when asked for. Holds the database open for them.
class StoredValues final
{
public:
    // `origins`: for each column of the result, the column of `table` it comes straight from,
    // or empty.
    StoredValues(std::shared_ptr<sqlite3> db, QByteArray table, QByteArray rowidName,
                 std::vector<QByteArray> origins);

    // Whether values of this result column can be left in the archive.
    bool holds(int source) const;
    // The value of the result column in the row with this id, as text or blob bytes. Raises
    // ArchiveError when it cannot be read.
    QByteArray read(int source, qint64 rowid) const;

    // Values shorter than this are copied: a title or a name is read too often to fetch.
    static constexpr int kLongValue = 512;

private:
    std::shared_ptr<sqlite3> db_;
    QByteArray table_;
    QByteArray rowidName_;
    std::vector<QByteArray> origins_;
    mutable std::vector<sqlite::Statement> lookups_; // one per result column, made when needed
};

} // namespace archive

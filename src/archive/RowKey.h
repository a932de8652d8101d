// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The key that lets a data set leave long values in the archive until they are read. The
// loaded archive never changes, so a value read by its row id later is the value the statement
// saw: the result stays a static snapshot without holding every text in memory.

#include "Sqlite.h"

#include <QByteArray>
#include <optional>

namespace archive {

struct KeyedStatement
{
    sqlite::Statement statement; // prepared, giving the row id of `table` as one more last column
    QByteArray table;            // the table whose columns may be read later by row id
    QByteArray rowidName;        // how the row id is named in `sql` (no column of the table has it)
};

// For "select * from T ..." (a plain table name after from): the same statement giving T's row
// id after the columns as written. Nothing for any other form, or when the two statements do
// not give the same columns, or when T's columns appear twice (a self join), where a row id
// would not say which of them a value came from. `asWritten` is the statement prepared as
// written.
std::optional<KeyedStatement> keyedStatement(sqlite3* db, sqlite3_stmt* asWritten,
                                             const QByteArray& sql);

} // namespace archive

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What a statement reads, as SQLite itself tells it: the columns its authorizer is asked about
// while the statement is prepared (through views, CTEs, unions, subqueries, however the
// statement names them), and the program SQLite made of it.

#include <QByteArray>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace archive {

struct ColumnRead
{
    QByteArray table;
    QByteArray column;
    int times; // how many of the statement's expressions read it
};

// sqlite3_prepare_v2 of `sql`, collecting the columns it reads into `reads`. The connection is
// held meanwhile, so that no other thread's statement is counted.
int prepareReading(sqlite3* db, const QByteArray& sql, sqlite3_stmt** statement, const char** tail,
                   std::vector<ColumnRead>& reads);

// Whether the program of `statement` could give out the columns `columns` of `table` without
// their values deciding anything: one pass over the table (no second cursor on it, no other
// table, no index holding one of them), no aggregate or temporary table, no sort keyed on one of
// them. What the statement's expressions read is told by prepareReading; this is about what
// SQLite makes of positions and names in ORDER BY and the like, and of joins.
bool onlyGivenOut(sqlite3* db, sqlite3_stmt* statement, const QByteArray& table,
                  const std::vector<QByteArray>& columns);

} // namespace archive

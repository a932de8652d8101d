// SPDX-License-Identifier: GPL-3.0-or-later

#include "StatementReads.h"

#include "Sqlite.h"

#include <QList>
#include <QScopeGuard>
#include <algorithm>
#include <set>
#include <sqlite3.h>

namespace archive {
namespace {

// The authorizer run while a statement is prepared: each SQLITE_READ of a named table and column
// adds one entry per pair to the vector behind `context`, or raises its count when the pair is
// seen again. Other actions, and reads without a table or column, are passed over. It always
// answers SQLITE_OK, so it never refuses a statement.
int countRead(void* context, int action, const char* table, const char* column, const char*,
              const char*)
{
    if (action != SQLITE_READ || !table || !column)
        return SQLITE_OK;
    auto& reads = *static_cast<std::vector<ColumnRead>*>(context);
    for (ColumnRead& read : reads) {
        // The names are compared byte for byte, so one column named in two spellings of case gives
        // two entries.
        if (read.table == table && read.column == column) {
            ++read.times;
            return SQLITE_OK;
        }
    }
    reads.push_back({table, column, 1});
    return SQLITE_OK;
}

// Copies the text up to its first nul byte; a NULL column gives an empty array.
QByteArray text(sqlite3_stmt* statement, int column)
{
    return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
}

// Case-insensitive, since SQLite matches table and column names without regard to ASCII case.
bool named(const std::vector<QByteArray>& names, const QByteArray& name)
{
    return std::any_of(names.begin(), names.end(), [&name](const QByteArray& n) {
        return n.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// The table's root page, the places of `columns` in its rows, and the root pages of the indexes
// on it that hold none of them.
struct TableLayout
{
    int root = 0;
    std::set<int> places;
    std::set<int> cleanIndexes;
};

// Reads the table's row and its indexes' rows from sqlite_schema. For the table, it keeps the root
// page and the cid of each of `columns`. For each index, it keeps the root only if none of the
// index's columns is among them. If a query cannot be prepared, root stays 0, which onlyGivenOut
// takes as a refusal.
TableLayout layoutOf(sqlite3* db, const QByteArray& table, const std::vector<QByteArray>& columns)
{
    TableLayout layout;
    sqlite::Statement objects =
        sqlite::prepare(db, "SELECT type, rootpage, name FROM sqlite_schema WHERE tbl_name = ?1 "
                            "COLLATE NOCASE AND type IN ('table', 'index')");
    sqlite::Statement tableColumns =
        sqlite::prepare(db, "SELECT cid, name FROM pragma_table_info(?1)");
    sqlite::Statement indexColumns = sqlite::prepare(db, "SELECT name FROM pragma_index_info(?1)");
    if (!objects || !tableColumns || !indexColumns)
        return layout;
    sqlite3_bind_text(objects.get(), 1, table.constData(), int(table.size()), SQLITE_STATIC);
    while (sqlite3_step(objects.get()) == SQLITE_ROW) {
        const QByteArray name = text(objects.get(), 2);
        const int root = sqlite3_column_int(objects.get(), 1);
        if (text(objects.get(), 0) == "table") {
            layout.root = root;
            sqlite3_bind_text(tableColumns.get(), 1, name.constData(), int(name.size()),
                              SQLITE_STATIC);
            while (sqlite3_step(tableColumns.get()) == SQLITE_ROW)
                if (named(columns, text(tableColumns.get(), 1)))
                    layout.places.insert(sqlite3_column_int(tableColumns.get(), 0));
            continue;
        }
        bool clean = true;
        // The previous index's steps ran to the end, so the statement is reset before the next
        // name is bound; SQLITE_TRANSIENT copies the name.
        sqlite3_reset(indexColumns.get());
        sqlite3_bind_text(indexColumns.get(), 1, name.constData(), int(name.size()),
                          SQLITE_TRANSIENT);
        while (sqlite3_step(indexColumns.get()) == SQLITE_ROW)
            clean = clean && !named(columns, text(indexColumns.get(), 0));
        if (clean)
            layout.cleanIndexes.insert(root);
    }
    return layout;
}

} // namespace

// The connection's mutex is held for the whole prepare, so the authorizer counts only this
// statement. The guard removes the authorizer before the mutex is released, on every way out, so
// no later prepare writes into `reads`.
int prepareReading(sqlite3* db, const QByteArray& sql, sqlite3_stmt** statement, const char** tail,
                   std::vector<ColumnRead>& reads)
{
    sqlite3_mutex* const mutex = sqlite3_db_mutex(db);
    sqlite3_mutex_enter(mutex);
    const auto leave = qScopeGuard([db, mutex] {
        sqlite3_set_authorizer(db, nullptr, nullptr);
        sqlite3_mutex_leave(mutex);
    });
    // Emptied first, so `reads` holds this statement's columns alone.
    reads.clear();
    sqlite3_set_authorizer(db, countRead, &reads);
    return sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), statement, tail);
}

bool onlyGivenOut(sqlite3* db, sqlite3_stmt* statement, const QByteArray& table,
                  const std::vector<QByteArray>& columns)
{
    const TableLayout layout = layoutOf(db, table, columns);
    if (layout.root == 0)
        return false;
    // EXPLAIN rows are addr, opcode, p1, p2, p3, p4, so columns 1 to 5 are read below.
    const sqlite::Statement program =
        sqlite::prepare(db, QByteArray("EXPLAIN ") + sqlite3_sql(statement));
    if (!program)
        return false;
    std::set<int> tableCursors;
    // A register is added when a Column op reads one of the columns from the table's cursor. Copy,
    // SCopy and Move pass the mark on to their target.
    std::set<int> registers;   // holding a value of one of the columns
    std::vector<int> sortKeys; // by sorter cursor: how many leading fields are its key
    int recordStart = -1;
    while (sqlite3_step(program.get()) == SQLITE_ROW) {
        const QByteArray op = text(program.get(), 1);
        const int p1 = sqlite3_column_int(program.get(), 2);
        const int p2 = sqlite3_column_int(program.get(), 3);
        const int p3 = sqlite3_column_int(program.get(), 4);
        // A cursor on the table's root counts as the table; a cursor on an index holding none of
        // the columns is let through; a cursor on anything else refuses.
        if (op == "OpenRead" || op == "ReopenIdx" || op == "OpenWrite") {
            if (p2 == layout.root)
                tableCursors.insert(p1);
            else if (!layout.cleanIndexes.count(p2))
                return false; // another table, or an index ordered by one of the columns
            if (tableCursors.size() > 1)
                return false; // the table twice: a row id would not say which row
        } else if (op == "OpenEphemeral" || op == "OpenAutoindex" || op == "OpenDup" ||
                   op.startsWith("Agg") || op == "VOpen") {
            return false;
        } else if (op == "SorterOpen") {
            // Its key as "k(N,...": the first N fields of each record it sorts.
            const QByteArray info = text(program.get(), 5);
            // With p4 "k(2,B,B)", mid(2) gives "2,B,B" and the first field gives 2. Any p4 not
            // starting "k(" gives -1 and refuses.
            const int keys = info.startsWith("k(") ? info.mid(2).split(',').value(0).toInt() : -1;
            if (keys < 0)
                return false;
            // Sorter cursors not seen yet are filled with -1, which SorterInsert takes as unknown
            // and refuses.
            if (sortKeys.size() <= std::size_t(p1))
                sortKeys.resize(std::size_t(p1) + 1, -1);
            sortKeys[std::size_t(p1)] = keys;
        } else if (op == "Column" && tableCursors.count(p1) && layout.places.count(p2)) {
            registers.insert(p3);
        } else if ((op == "Copy" || op == "SCopy" || op == "Move") && registers.count(p1)) {
            registers.insert(p2);
        } else if (op == "MakeRecord") {
            // The latest MakeRecord's first register is taken as the start of the record that the
            // next SorterInsert stores.
            recordStart = p1;
        } else if (op == "SorterInsert") {
            // For a record starting at register 5 into a sorter keyed on 2 fields, registers 5 and
            // 6 are checked.
            const int keys = std::size_t(p1) < sortKeys.size() ? sortKeys[std::size_t(p1)] : -1;
            if (keys < 0 || recordStart < 0)
                return false;
            for (int r = recordStart; r < recordStart + keys; ++r)
                if (registers.count(r))
                    return false; // sorted by one of the columns
        }
    }
    // True only when no opcode in the whole program refused.
    return true;
}

} // namespace archive

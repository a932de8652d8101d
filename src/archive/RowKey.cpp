// SPDX-License-Identifier: GPL-3.0-or-later

#include "RowKey.h"

#include "Sqlite.h"

#include <QRegularExpression>
#include <QSet>

namespace archive {
namespace {

// "select * from " and a table named plainly, in double quotes, brackets or back quotes, not
// followed by a dot (a schema name), more of a name or arguments (a table-valued function).
const QRegularExpression& selectStarFrom()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*select\s+\*\s*(from\s+)("(?:[^"]|"")+"|\[[^\]]+\]|`(?:[^`]|``)+`|)"
                       R"([A-Za-z_][A-Za-z0-9_$]*)(?![A-Za-z0-9_$])(?!\s*[.(]))"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QByteArray text(const char* value)
{
    return value ? QByteArray(value) : QByteArray();
}

bool sameColumn(sqlite3_stmt* a, sqlite3_stmt* b, int column)
{
    return text(sqlite3_column_name(a, column)) == text(sqlite3_column_name(b, column)) &&
           text(sqlite3_column_decltype(a, column)) == text(sqlite3_column_decltype(b, column)) &&
           text(sqlite3_column_database_name(a, column)) ==
               text(sqlite3_column_database_name(b, column)) &&
           text(sqlite3_column_table_name(a, column)) ==
               text(sqlite3_column_table_name(b, column)) &&
           text(sqlite3_column_origin_name(a, column)) ==
               text(sqlite3_column_origin_name(b, column));
}

} // namespace

std::optional<KeyedStatement> keyedStatement(sqlite3* db, sqlite3_stmt* asWritten,
                                             const QByteArray& sql)
{
    const QString written = QString::fromUtf8(sql);
    const QRegularExpressionMatch match = selectStarFrom().match(written);
    if (!match.hasMatch())
        return std::nullopt;

    const int width = sqlite3_column_count(asWritten);
    QSet<QByteArray> names;
    for (int c = 0; c < width; ++c)
        names.insert(text(sqlite3_column_name(asWritten, c)).toLower());
    QByteArray rowidName;
    for (const char* candidate : {"_rowid_", "rowid", "oid"}) {
        if (!names.contains(candidate)) {
            rowidName = candidate;
            break;
        }
    }
    if (rowidName.isEmpty())
        return std::nullopt;

    const QString keyed = written.left(match.capturedStart(1)) + QStringLiteral(", ") +
                          match.captured(2) + QLatin1Char('.') + QString::fromLatin1(rowidName) +
                          QLatin1Char(' ') + written.mid(match.capturedStart(1));
    KeyedStatement result{sqlite::prepare(db, keyed.toUtf8()), {}, rowidName};
    sqlite3_stmt* const statement = result.statement.get();
    if (!statement || sqlite3_column_count(statement) != width + 1)
        return std::nullopt;
    for (int c = 0; c < width; ++c)
        if (!sameColumn(asWritten, statement, c))
            return std::nullopt;
    const QByteArray database = text(sqlite3_column_database_name(statement, width));
    result.table = text(sqlite3_column_table_name(statement, width));
    if (database != "main" || result.table.isEmpty())
        return std::nullopt;
    // A table of the archive, whose rows can be looked up again (not a virtual one).
    if (sqlite3_table_column_metadata(db, "main", result.table.constData(), nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr) != SQLITE_OK)
        return std::nullopt;

    // Each column of the table once, or a row id would not tell which row a value is from.
    QSet<QByteArray> fromTable;
    for (int c = 0; c < width; ++c) {
        if (text(sqlite3_column_database_name(asWritten, c)) != database ||
            text(sqlite3_column_table_name(asWritten, c)) != result.table)
            continue;
        const QByteArray origin = text(sqlite3_column_origin_name(asWritten, c));
        if (fromTable.contains(origin))
            return std::nullopt;
        fromTable.insert(origin);
    }
    return result;
}

} // namespace archive

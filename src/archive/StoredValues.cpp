// SPDX-License-Identifier: GPL-3.0-or-later

#include "StoredValues.h"

#include "ArchiveError.h"
#include "LaterValues.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace archive {

// lookups_ gets one empty slot per result column; each is prepared on its first read.
StoredValues::StoredValues(std::shared_ptr<sqlite3> db, QByteArray table, QByteArray rowidName,
                           std::vector<QByteArray> origins, std::shared_ptr<LaterValues> later)
    : db_(std::move(db)), table_(std::move(table)), rowidName_(std::move(rowidName)),
      origins_(std::move(origins)), later_(std::move(later)), lookups_(origins_.size())
{
}

// False for columns with no origin, or when nothing is loading; otherwise LaterValues is asked
// whether that column of the table is still waiting.
bool StoredValues::loading(int source) const
{
    return later_ && holds(source) && later_->waiting(table_, origins_[std::size_t(source)]);
}

// A source out of range, or one whose column comes from no table column, is not held.
bool StoredValues::holds(int source) const
{
    return source >= 0 && std::size_t(source) < origins_.size() &&
           !origins_[std::size_t(source)].isEmpty();
}

// Waits for the row to be loaded, then, under the connection's mutex, reuses or prepares this
// column's lookup, binds the row id and steps once. It indexes lookups_ and origins_ directly, so
// `source` must be one for which holds() is true.
StoredValues::Value StoredValues::read(int source, qint64 rowid) const
{
    if (later_)
        later_->waitForRow(table_, rowid);
    // The loading thread shares the connection: none of its writes between the step and the
    // copy of the value.
    sqlite3_mutex* const mutex = sqlite3_db_mutex(db_.get());
    sqlite3_mutex_enter(mutex);
    const auto leave = qScopeGuard([mutex] { sqlite3_mutex_leave(mutex); });
    // The error is built when it is thrown, while the mutex is still held, so it carries the
    // message of the call that failed.
    const auto failed = [this] {
        return ArchiveError(
            QCoreApplication::translate("archive", "Cannot read a value of the archive: %1")
                .arg(sqlite::errorMessage(db_.get())));
    };
    sqlite::Statement& lookup = lookups_[std::size_t(source)];
    if (!lookup) {
        // For origin body, table notes and row id name rowid: SELECT "body" FROM main."notes"
        // WHERE rowid = ?
        const QByteArray sql = "SELECT " + sqlite::quoteIdentifier(origins_[std::size_t(source)]) +
                               " FROM main." + sqlite::quoteIdentifier(table_) + " WHERE " +
                               rowidName_ + " = ?";
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db_.get(), sql.constData(), int(sql.size()), &raw, nullptr) !=
            SQLITE_OK) {
            sqlite3_finalize(raw);
            throw failed();
        }
        lookup.reset(raw);
    }
    sqlite3_stmt* s = lookup.get();
    sqlite3_bind_int64(s, 1, rowid);
    const int rc = sqlite3_step(s);
    // Reset before throwing, so the cached lookup can be stepped again. SQLITE_DONE means no row
    // has that id.
    if (rc != SQLITE_ROW) {
        sqlite3_reset(s);
        if (rc == SQLITE_DONE)
            throw ArchiveError(QCoreApplication::translate(
                                   "archive", "Cannot read a value of the archive: row %1 of "
                                              "\"%2\" is gone")
                                   .arg(rowid)
                                   .arg(QString::fromUtf8(table_)));
        throw failed();
    }
    // The blob form gives text bytes as stored, without a conversion.
    const int type = sqlite3_column_type(s, 0);
    const auto* data = static_cast<const char*>(sqlite3_column_blob(s, 0));
    // The bytes are copied before the reset, which frees SQLite's buffer. A NULL value gives type
    // SQLITE_NULL and empty bytes.
    Value value{type, QByteArray(data, sqlite3_column_bytes(s, 0))};
    sqlite3_reset(s);
    return value;
}

} // namespace archive

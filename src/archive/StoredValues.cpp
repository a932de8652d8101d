#include "StoredValues.h"

#include "ArchiveError.h"

namespace archive {

StoredValues::StoredValues(std::shared_ptr<sqlite3> db, QByteArray table, QByteArray rowidName,
                           std::vector<QByteArray> origins)
    : db_(std::move(db)), table_(std::move(table)), rowidName_(std::move(rowidName)),
      origins_(std::move(origins)), lookups_(origins_.size())
{
}

bool StoredValues::holds(int source) const
{
    return source >= 0 && std::size_t(source) < origins_.size() &&
           !origins_[std::size_t(source)].isEmpty();
}

QByteArray StoredValues::read(int source, qint64 rowid) const
{
    const auto failed = [this] {
        return ArchiveError(QStringLiteral("Cannot read a value of the archive: %1")
                                .arg(sqlite::errorMessage(db_.get())));
    };
    sqlite::Statement& lookup = lookups_[std::size_t(source)];
    if (!lookup) {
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
    if (rc != SQLITE_ROW) {
        sqlite3_reset(s);
        if (rc == SQLITE_DONE)
            throw ArchiveError(QStringLiteral("Cannot read a value of the archive: row %1 of "
                                              "\"%2\" is gone")
                                   .arg(rowid)
                                   .arg(QString::fromUtf8(table_)));
        throw failed();
    }
    // The blob form gives text bytes as stored, without a conversion.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(s, 0));
    QByteArray bytes(data, sqlite3_column_bytes(s, 0));
    sqlite3_reset(s);
    return bytes;
}

} // namespace archive

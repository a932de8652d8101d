// SPDX-License-Identifier: GPL-3.0-or-later

#include "DataSet.h"

#include "ArchiveError.h"
#include "Connection.h"
#include "LaterValues.h"
#include "RowKey.h"
#include "Sqlite.h"
#include "StatementReads.h"
#include "StoredValues.h"
#include "errors/ErrorText.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace archive {
namespace {

// The two types that Field treats as integers and that Locate searches by number.
bool isIntegerType(FieldType type)
{
    return type == FieldType::SmallInt || type == FieldType::Integer;
}

// The type of a result column: from the table's declaration when it comes straight from one,
// otherwise from the first value that is not NULL.
FieldType resultType(sqlite3_stmt* statement, int column, int firstValueType)
{
    // The declared type is matched by substring, "INT" first: "BIGINT" gives Integer,
    // "VARCHAR(50)" WideString, "DOUBLE" Float. A column without a declared type (an expression)
    // or with an unmatched one such as "DATETIME" goes by its first non-NULL value; a column of
    // NULLs only gives WideString.
    if (const char* declared = sqlite3_column_decltype(statement, column)) {
        const QByteArray type = QByteArray(declared).toUpper();
        if (type.contains("INT"))
            return FieldType::Integer;
        if (type.contains("CHAR") || type.contains("TEXT") || type.contains("CLOB"))
            return FieldType::WideString;
        if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB"))
            return FieldType::Float;
        if (type.contains("BLOB"))
            return FieldType::Blob;
    }
    switch (firstValueType) {
    case SQLITE_INTEGER:
        return FieldType::Integer;
    case SQLITE_FLOAT:
        return FieldType::Float;
    case SQLITE_BLOB:
        return FieldType::Blob;
    default:
        return FieldType::WideString;
    }
}

bool onlySeparatorsLeft(const char* tail)
{
    // Only whitespace and semicolons may follow: "SELECT 1;  " is one statement, "SELECT 1; SELECT
    // 2" is not. A null tail counts as nothing left.
    for (; tail && *tail; ++tail)
        if (!QChar::isSpace(uchar(*tail)) && *tail != ';')
            return false;
    return true;
}

ArchiveError statementError(const QString& commandText, const QString& cause)
{
    return ArchiveError(
        QCoreApplication::translate("archive", "Cannot run the statement \"%1\": %2")
            .arg(errors::quotedStart(commandText), errors::quotedStart(cause)));
}

// Why a statement could not be prepared: a table it names that damage kept out of the load says
// so rather than that there is no such table.
QString prepareFailure(sqlite3* db, const Connection& connection)
{
    const QString message = sqlite::errorMessage(db);
    static const QString noSuchTable = QStringLiteral("no such table: ");
    // For "no such table: main.X" the schema prefix is dropped, and if X was left out for damage
    // that cause replaces SQLite's message; any other message passes as it is.
    if (message.startsWith(noSuchTable)) {
        QString table = message.mid(noSuchTable.size());
        if (table.startsWith(QStringLiteral("main.")))
            table = table.mid(5);
        if (const QString cause = connection.leftOutCause(table); !cause.isEmpty())
            return cause;
    }
    return message;
}

// The statement prepared, when it is one statement that returns rows; `reads` the columns it
// reads.
sqlite::Statement prepareOne(sqlite3* db, const QByteArray& sql, const QString& commandText,
                             const Connection& connection, std::vector<ColumnRead>& reads)
{
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // prepareReading also fills `reads` with the table columns the statement reads.
    if (prepareReading(db, sql, &raw, &tail, reads) != SQLITE_OK)
        throw statementError(commandText, prepareFailure(db, connection));
    sqlite::Statement statement(raw);
    // Text holding only whitespace or comments prepares to a null statement.
    if (!statement)
        throw statementError(commandText, QCoreApplication::translate("archive", "it is empty"));
    if (!onlySeparatorsLeft(tail))
        throw statementError(
            commandText,
            QCoreApplication::translate("archive", "only one statement can be run at a time"));
    // A statement without result columns, such as an INSERT or a CREATE, is refused: a data set
    // only reads.
    if (sqlite3_column_count(raw) == 0)
        throw statementError(commandText,
                             QCoreApplication::translate("archive", "it returns no rows"));
    return statement;
}

// While the long texts still load, a statement that reads one of their columns waits for them
// all, unless it only gives that column out, straight from its table, in a result that can be
// read by row id: then the values are read later, each when asked for (waiting for its row).
// Answers the values still to come that the result will read by row id, or nothing.
std::shared_ptr<LaterValues> laterValuesToRead(std::shared_ptr<LaterValues> later,
                                               sqlite3_stmt* statement,
                                               const std::vector<ColumnRead>& reads,
                                               const std::optional<KeyedStatement>& keyed)
{
    if (!later || later->complete())
        return nullptr;
    // A statement that writes waits until every long value is stored, and then reads nothing
    // later.
    if (!sqlite3_stmt_readonly(statement)) {
        later->waitForAll();
        return nullptr;
    }
    std::vector<QByteArray> waiting;
    // The later values can be left for the result only when it has a form with the row id, every
    // waiting column belongs to that form's table, and each read of such a column is a plain
    // result column from it: "SELECT body, length(body)" reads body twice but shows it once, so it
    // waits.
    bool givenOut = keyed.has_value();
    for (const ColumnRead& read : reads) {
        if (!later->waiting(read.table, read.column))
            continue;
        waiting.push_back(read.column);
        // Each expression that reads the column is one the result gives out as it is.
        int shown = 0;
        for (int c = 0; givenOut && c < sqlite3_column_count(statement); ++c) {
            const char* table = sqlite3_column_table_name(statement, c);
            const char* origin = sqlite3_column_origin_name(statement, c);
            shown += table && origin && read.table == table && read.column == origin;
        }
        givenOut = givenOut && keyed->table == read.table && shown == read.times;
    }
    if (waiting.empty())
        return nullptr;
    // onlyGivenOut makes the last check on the keyed form; when it fails the statement waits for
    // all the long values.
    if (givenOut &&
        onlyGivenOut(sqlite3_db_handle(statement), keyed->statement.get(), keyed->table, waiting))
        return later;
    later->waitForAll();
    return nullptr;
}

// The long values of the keyed statement's table that the result leaves in the archive.
std::shared_ptr<StoredValues> storedValuesFor(Connection& connection, const KeyedStatement& keyed,
                                              int width, std::shared_ptr<LaterValues> later)
{
    sqlite3_stmt* const k = keyed.statement.get();
    // Sized by the original width; the keyed form carries one column more, the row id, at index
    // width, as readRows reads it.
    auto origins = std::vector<QByteArray>(std::size_t(width));
    for (int c = 0; c < width; ++c) {
        const char* table = sqlite3_column_table_name(k, c);
        if (table && keyed.table == table)
            origins[std::size_t(c)] = sqlite3_column_origin_name(k, c);
    }
    return std::make_shared<StoredValues>(connection.database(), keyed.table, keyed.rowidName,
                                          std::move(origins), std::move(later));
}

} // namespace

DataSet::DataSet(Connection& connection) : connection_(connection) {}

DataSet::~DataSet() = default;

void DataSet::SetCommandText(const QString& text)
{
    // Changing the text while open throws rather than closing the result without a word.
    if (active_)
        throw ArchiveError(QCoreApplication::translate(
            "archive", "The statement of an open data set cannot be changed; "
                       "close it first"));
    commandText_ = text;
}

void DataSet::Open()
{
    // Opening an open data set keeps its result and current row.
    if (active_)
        return;
    sqlite3* db = connection_.handle();
    if (!db)
        throw statementError(
            commandText_, QCoreApplication::translate("archive", "the archive is not connected"));
    const QByteArray sql = commandText_.toUtf8();
    std::vector<ColumnRead> reads;
    const sqlite::Statement statement = prepareOne(db, sql, commandText_, connection_, reads);
    sqlite3_stmt* const raw = statement.get();
    const int width = sqlite3_column_count(raw);

    // laterValuesToRead may block here until every long value is stored.
    auto keyed = keyedStatement(db, raw, sql);
    const std::shared_ptr<LaterValues> later =
        laterValuesToRead(connection_.laterValues(), raw, reads, keyed);
    // Run with the row id beside the columns, when it can be had, so that long values need
    // not be copied.
    std::shared_ptr<StoredValues> stored;
    if (keyed)
        stored = storedValuesFor(connection_, *keyed, width, later);
    // The keyed form runs whenever there is one; the fields' names and types still come from the
    // original statement.
    sqlite3_stmt* const run = keyed ? keyed->statement.get() : raw;

    std::vector<Cell> cells;
    // Room for 64 rows up front, to spare the first reallocations.
    cells.reserve(std::size_t(width) * 64);
    QByteArray bytes;
    std::vector<int> firstTypes(std::size_t(width), SQLITE_NULL);
    const int rows = readRows(run, width, stored.get(), cells, bytes, firstTypes);
    std::vector<Column> columns = resultColumns(raw, width, firstTypes);

    // The members change only after reading and column matching succeeded, so a throw above leaves
    // a data set that was closed still closed.
    columns_ = std::move(columns);
    cells_ = std::move(cells);
    bytes_ = std::move(bytes);
    stored_ = std::move(stored);
    resultWidth_ = width;
    rowCount_ = rows;
    current_ = 0;
    // The locate hashes hold row numbers of the result before.
    locateIndex_.clear();
    active_ = true;
}

int DataSet::readRows(sqlite3_stmt* run, int width, const StoredValues* stored,
                      std::vector<Cell>& cells, QByteArray& bytes,
                      std::vector<int>& firstTypes) const
{
    std::vector<bool> loading(std::size_t(width), false);
    for (int c = 0; stored && c < width; ++c)
        loading[std::size_t(c)] = stored->loading(c);

    // The loading thread shares the connection: none of its writes while the rows are read.
    sqlite3* const db = sqlite3_db_handle(run);
    sqlite3_mutex* const mutex = sqlite3_db_mutex(db);
    // Holding the connection's own mutex (the connection is opened serialized) through every step
    // keeps the background load from storing between rows; the guard lets go on a throw too.
    sqlite3_mutex_enter(mutex);
    const auto leave = qScopeGuard([mutex] { sqlite3_mutex_leave(mutex); });

    int rows = 0;
    int rc;
    while ((rc = sqlite3_step(run)) == SQLITE_ROW) {
        for (int c = 0; c < width; ++c) {
            Cell cell;
            // A column still loading keeps no value, only the row id in `integer`; valueAt asks
            // the stored values for it when the field is read.
            if (loading[std::size_t(c)]) {
                cell.kind = Cell::Later;
                cell.stored = true;
                cell.integer = sqlite3_column_int64(run, width);
                cells.push_back(std::move(cell));
                continue;
            }
            const int type = sqlite3_column_type(run, c);
            switch (type) {
            case SQLITE_INTEGER:
                cell.kind = Cell::Integer;
                cell.integer = sqlite3_column_int64(run, c);
                break;
            case SQLITE_FLOAT:
                cell.kind = Cell::Real;
                cell.real = sqlite3_column_double(run, c);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                cell.kind = type == SQLITE_TEXT ? Cell::Text : Cell::Blob;
                // The blob form gives text bytes as stored, without a conversion.
                const auto* data = static_cast<const char*>(sqlite3_column_blob(run, c));
                const int size = sqlite3_column_bytes(run, c);
                // A value of at least kLongValue bytes in a column the stored values hold is kept
                // as its row id, not copied; so `integer` is a row id for stored cells and an
                // offset into `bytes` for the others.
                if (stored && size >= StoredValues::kLongValue && stored->holds(c)) {
                    cell.stored = true;
                    cell.integer = sqlite3_column_int64(run, width);
                } else {
                    // One buffer for the result: no allocation for every value.
                    cell.integer = bytes.size();
                    cell.size = size;
                    bytes.append(data, size);
                }
                break;
            }
            // NULL keeps the cell as it was constructed.
            default:
                break;
            }
            // The first non-NULL type of each column is kept for resultType; cells of a loading
            // column skip this, so such a column goes by its declared type.
            if (firstTypes[std::size_t(c)] == SQLITE_NULL)
                firstTypes[std::size_t(c)] = type;
            cells.push_back(std::move(cell));
        }
        ++rows;
    }
    // Any other code than DONE is an error; the rows read so far are only in Open's locals and are
    // dropped.
    if (rc != SQLITE_DONE)
        throw statementError(commandText_, sqlite::errorMessage(db));
    return rows;
}

std::vector<DataSet::Column> DataSet::resultColumns(sqlite3_stmt* statement, int width,
                                                    const std::vector<int>& firstTypes) const
{
    std::vector<Column> columns;
    // Without declared fields every result column becomes a field under SQLite's name for it.
    if (fieldDefs_.isEmpty()) {
        for (int c = 0; c < width; ++c)
            columns.push_back({QString::fromUtf8(sqlite3_column_name(statement, c)),
                               resultType(statement, c, firstTypes[std::size_t(c)]), c});
        return columns;
    }
    // Declared fields take their columns from the result by name and ignore the rest.
    for (const FieldDef& def : fieldDefs_) {
        int source = -1;
        for (int c = 0; c < width && source < 0; ++c)
            if (def.name.compare(QString::fromUtf8(sqlite3_column_name(statement, c)),
                                 Qt::CaseInsensitive) == 0)
                source = c;
        if (source < 0)
            throw statementError(commandText_, QCoreApplication::translate(
                                                   "archive", "the result has no field \"%1\"")
                                                   .arg(def.name));
        columns.push_back({def.name, def.type, source});
    }
    return columns;
}

void DataSet::Close()
{
    if (!active_)
        return;
    // The vector and the buffer are shrunk, not only cleared, so a large result frees its memory;
    // resetting stored_ drops its share of the database.
    active_ = false;
    columns_.clear();
    cells_.clear();
    cells_.shrink_to_fit();
    bytes_.clear();
    bytes_.squeeze();
    stored_.reset();
    resultWidth_ = 0;
    rowCount_ = 0;
    current_ = 0;
    locateIndex_.clear();
}

void DataSet::requireActive(const QString& operation) const
{
    if (!active_)
        throw ArchiveError(
            QCoreApplication::translate("archive", "Cannot %1: the data set is not open")
                .arg(operation));
}

int DataSet::RecordCount() const
{
    requireActive(QCoreApplication::translate("archive", "count the rows"));
    return rowCount_;
}

bool DataSet::Eof() const
{
    // Eof and IsEmpty answer true on a closed data set instead of throwing, so a `while (!Eof())`
    // loop over it does nothing.
    return !active_ || current_ >= rowCount_;
}

bool DataSet::IsEmpty() const
{
    return !active_ || rowCount_ == 0;
}

void DataSet::Next()
{
    requireActive(QCoreApplication::translate("archive", "move to the next row"));
    // Next stops at the place past the last row, where Eof holds, and never throws there.
    if (current_ < rowCount_)
        ++current_;
}

void DataSet::First()
{
    requireActive(QCoreApplication::translate("archive", "move to the first row"));
    current_ = 0;
}

int DataSet::RecNo() const
{
    // One-based; -1 when closed or past the last row.
    return active_ && current_ < rowCount_ ? current_ + 1 : -1;
}

void DataSet::SetRecNo(int recNo)
{
    requireActive(QCoreApplication::translate("archive", "move to a row"));
    // A number out of range is ignored and the row stays.
    if (recNo >= 1 && recNo <= rowCount_)
        current_ = recNo - 1;
}

int DataSet::columnIndex(const QString& name) const
{
    for (std::size_t c = 0; c < columns_.size(); ++c)
        if (columns_[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(c);
    return -1;
}

const DataSet::Cell& DataSet::cell(int row, int column) const
{
    // Cells are row after row, resultWidth_ each, and the field's source picks the result column:
    // row 3, source 1, width 4 gives cell 13.
    return cells_[std::size_t(row) * std::size_t(resultWidth_) +
                  std::size_t(columns_[std::size_t(column)].source)];
}

QVariant DataSet::valueAt(int row, int column) const
{
    const Cell& cell = this->cell(row, column);
    const int source = columns_[std::size_t(column)].source;
    // Stored bytes are read through the stored values by row id; the others are the cell's slice
    // of the shared buffer.
    const auto bytes = [&] {
        return cell.stored ? stored_->read(source, cell.integer).bytes
                           : QByteArray(bytes_.constData() + cell.integer, cell.size);
    };
    switch (cell.kind) {
    case Cell::Later: {
        // The type of a value read later is known only now: text gives a QString, a blob a
        // QByteArray, anything else null. The read may wait for its row to be stored.
        const StoredValues::Value value = stored_->read(source, cell.integer);
        if (value.type == SQLITE_TEXT)
            return QVariant(QString::fromUtf8(value.bytes));
        if (value.type == SQLITE_BLOB)
            return QVariant(value.bytes);
        return QVariant();
    }
    case Cell::Integer:
        return QVariant(cell.integer);
    case Cell::Real:
        return QVariant(cell.real);
    case Cell::Text:
        return QVariant(cell.stored
                            ? QString::fromUtf8(bytes())
                            : QString::fromUtf8(bytes_.constData() + cell.integer, cell.size));
    case Cell::Blob:
        return QVariant(bytes());
    case Cell::Null:
        break;
    }
    return QVariant();
}

Field DataSet::FieldByName(const QString& name) const
{
    if (!active_) // the message is made only when it is needed: this runs for every field read
        requireActive(QCoreApplication::translate("archive", "read the field \"%1\"").arg(name));
    const int column = columnIndex(name);
    if (column < 0)
        throw ArchiveError(
            QCoreApplication::translate("archive", "The result has no field \"%1\"").arg(name));
    return fieldAt(column);
}

QStringList DataSet::fieldNames() const
{
    QStringList names;
    for (const Column& column : columns_)
        names << column.name;
    return names;
}

int DataSet::fieldCount() const
{
    return int(columns_.size());
}

FieldType DataSet::fieldType(int column) const
{
    if (column < 0 || column >= fieldCount())
        throw ArchiveError(
            QCoreApplication::translate("archive", "The result has no field number %1")
                .arg(column));
    return columns_[std::size_t(column)].type;
}

Field DataSet::fieldAt(int column) const
{
    const FieldType type = fieldType(column);
    const Column& c = columns_[std::size_t(column)];
    // Without a current row every field reads as missing.
    QVariant v = current_ < rowCount_ ? valueAt(current_, column) : QVariant();
    return Field(c.name, std::move(v), isIntegerType(type));
}

QVariant DataSet::value(int row, int column) const
{
    // Called only for its range check, which throws on a bad column; a bad row answers null
    // instead.
    fieldType(column);
    if (row < 0 || row >= rowCount_)
        return QVariant();
    return valueAt(row, column);
}

bool DataSet::Locate(const QString& keyFields, const QVariant& key, QList<LocateOption> options)
{
    if (!active_)
        requireActive(QCoreApplication::translate("archive", "locate by \"%1\"").arg(keyFields));
    const int column = columnIndex(keyFields.trimmed());
    if (column < 0)
        throw ArchiveError(QCoreApplication::translate("archive", "The result has no field \"%1\"")
                               .arg(keyFields));

    int found = -1;
    // An integer column is searched through a hash built on its first search and kept until Close
    // or the next Open; any other column is scanned every time.
    if (isIntegerType(columns_[std::size_t(column)].type)) {
        // Equality on the number; a partial key means nothing for numbers.
        bool ok = false;
        const qint64 wanted = key.toLongLong(&ok);
        // A key that is no number, such as "abc", finds nothing; the options do not apply to
        // numbers.
        if (!ok)
            return false;
        auto index = locateIndex_.find(column);
        if (index == locateIndex_.end()) {
            QHash<qint64, int> rows;
            rows.reserve(rowCount_);
            // Built from the last row up, so the earliest row of a key is inserted last and stays:
            // key 7 in rows 2 and 5 maps to 2. Cells that are not integers, NULL among them, are
            // left out.
            for (int r = rowCount_ - 1; r >= 0; --r) // the first row of a key wins
                if (cell(r, column).kind == Cell::Integer)
                    rows.insert(cell(r, column).integer, r);
            index = locateIndex_.insert(column, std::move(rows));
        }
        found = index->value(wanted, -1);
    } else {
        const QString wanted = key.toString();
        const Qt::CaseSensitivity cs = options.contains(LocateOption::CaseInsensitive)
                                           ? Qt::CaseInsensitive
                                           : Qt::CaseSensitive;
        const bool partial = options.contains(LocateOption::PartialKey);
        // The first matching row wins; NULL is skipped, so no key matches it. With PartialKey,
        // "ab" finds "abc".
        for (int r = 0; r < rowCount_ && found < 0; ++r) {
            const QVariant v = valueAt(r, column);
            if (v.isNull())
                continue;
            const QString text = v.toString();
            if (partial ? text.startsWith(wanted, cs) : text.compare(wanted, cs) == 0)
                found = r;
        }
    }
    if (found < 0)
        return false;
    // Only a row found moves the cursor; a failed search leaves it where it was.
    current_ = found;
    return true;
}

} // namespace archive

// SPDX-License-Identifier: GPL-3.0-or-later

#include "ArchiveLoader.h"

#include "ArchiveError.h"
#include "KavreshColumns.h"
#include "LaterValues.h"
#include "ReaderProcess.h"
#include "ReaderText.h"
#include "Sqlite.h"
#include "stream/StreamDecoder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <optional>

namespace archive {
namespace {

using namespace reader;

// The loaded data could not be stored: the file's fault (two tables of one name, or a known
// column of the wrong kind), or the machine's, when the temporary folder or memory is full.
class StoreError final : public errors::Error
{
public:
    StoreError(const QString& what, bool noRoom) : Error(what), noRoom_(noRoom) {}
    bool noRoom() const { return noRoom_; }

private:
    bool noRoom_;
};

// Writes the decoded tables into SQLite with one prepared insert per table. A value sent later
// is NULL in its row until it comes, and is then stored by the row's id.
class SqliteSink final : public StreamSink
{
public:
    SqliteSink(sqlite3* db, std::shared_ptr<LaterValues> values)
        : db_(db), values_(std::move(values))
    {
    }

    // Values announced to come later and not come yet.
    std::size_t laterLeft() const { return later_.size() - nextLater_; }
    const std::vector<LeftOutTable>& leftOutTables() const { return leftOut_; }

    void beginTable(const QByteArray& name, const std::vector<ColumnInfo>& columns) override
    {
        checkArticleColumns(name, columns);
        QByteArray create = "CREATE TABLE " + sqlite::quoteIdentifier(name) + " (";
        QByteArray insert = "INSERT INTO " + sqlite::quoteIdentifier(name) + " VALUES (";
        std::vector<QByteArray> integerColumns;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) {
                create += ", ";
                insert += ", ";
            }
            create += sqlite::quoteIdentifier(columns[i].name) + ' ' + typeName(columns[i].kind);
            insert += '?';
            if (columns[i].kind == IntegerColumn)
                integerColumns.push_back(columns[i].name);
        }
        create += ')';
        insert += ')';
        if (!sqlite::exec(db_, create))
            fail(QCoreApplication::translate("archive", "table \"%1\" cannot be stored: %2")
                     .arg(QString::fromUtf8(name), sqlite::errorMessage(db_)));
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, insert.constData(), int(insert.size()), &statement, nullptr) !=
            SQLITE_OK)
            fail(sqlite::errorMessage(db_));
        insert_.reset(statement);
        table_ = QString::fromUtf8(name);
        tables_.push_back({name, {}});
        for (const ColumnInfo& column : columns)
            tables_.back().columns.push_back(column.name);
        indexed_ = {name, std::move(integerColumns), columns};
    }

    void row(const std::vector<Cell>& cells) override
    {
        sqlite3_stmt* s = insert_.get();
        bool later = false;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            bind(s, int(i) + 1, cells[i]);
            later = later || cells[i].tag == LaterCell;
        }
        if (sqlite3_step(s) != SQLITE_DONE)
            fail(
                QCoreApplication::translate("archive", "a row of table \"%1\" cannot be stored: %2")
                    .arg(table_, sqlite::errorMessage(db_)));
        sqlite3_reset(s);
        if (!later)
            return;
        const qint64 rowid = sqlite3_last_insert_rowid(db_);
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (cells[i].tag == LaterCell)
                later_.push_back({int(tables_.size()) - 1, int(i), rowid});
    }

    void leftOut(const QByteArray& name, const QByteArray& reason, bool begun) override
    {
        if (begun) {
            // The rows that came before the damage go with their table.
            insert_.reset();
            if (!sqlite::exec(db_, "DROP TABLE " + sqlite::quoteIdentifier(name)))
                fail(sqlite::errorMessage(db_));
            const int table = int(tables_.size()) - 1;
            later_.erase(std::remove_if(later_.begin(), later_.end(),
                                        [table](const LaterPlace& p) { return p.table == table; }),
                         later_.end());
            tables_.pop_back();
        }
        leftOut_.push_back({QString::fromUtf8(name), QString::fromUtf8(reason)});
    }

    void beginLaterValues(std::uint64_t) override
    {
        std::vector<QByteArray> tables;
        std::vector<LaterValues::Column> columns;
        for (const TableColumns& t : tables_)
            tables.push_back(t.name);
        for (const LaterPlace& place : later_) {
            const LaterValues::Column column{
                tables_[std::size_t(place.table)].name,
                tables_[std::size_t(place.table)].columns[std::size_t(place.column)]};
            if (std::none_of(columns.begin(), columns.end(), [&](const LaterValues::Column& c) {
                    return c.table == column.table && c.column == column.column;
                }))
                columns.push_back(column);
        }
        values_->begin(std::move(tables), std::move(columns));
        publish();
    }

    void laterValue(const Cell& cell) override
    {
        const LaterPlace& place = later_[nextLater_];
        sqlite::Statement& update = updates_[{place.table, place.column}];
        if (!update)
            update = prepareUpdate(place);
        sqlite3_stmt* s = update.get();
        bind(s, 1, cell);
        sqlite3_bind_int64(s, 2, place.rowid);
        if (sqlite3_step(s) != SQLITE_DONE)
            fail(QCoreApplication::translate("archive",
                                             "a value of table \"%1\" cannot be stored: %2")
                     .arg(QString::fromUtf8(tables_[std::size_t(place.table)].name),
                          sqlite::errorMessage(db_)));
        sqlite3_reset(s);
        ++nextLater_;
        publish();
    }

    void endTable(std::uint64_t) override
    {
        insert_.reset();
        createIndexes(indexed_.table, indexed_.integerColumns);
        if (ordersSearches(indexed_.table, indexed_.columns))
            searchOrderTable_ = indexed_.table;
        if (!deferSearchOrder_)
            createSearchOrderIndex();
    }

    // With the long values read in the background, the search order's index is made when they
    // begin, not before the window can show: nothing the start does sorts by it.
    void setDeferSearchOrder(bool defer) { deferSearchOrder_ = defer; }

    // The archive search lists its hits by issue and title; an index in that order spares it
    // sorting the texts of every hit. Made while the rows are still short, before their long
    // values are stored.
    void createSearchOrderIndex()
    {
        if (searchOrderTable_.isEmpty())
            return;
        const QByteArray sql =
            "CREATE INDEX " +
            sqlite::quoteIdentifier("kavresh_index_" + QByteArray::number(++indexes_)) + " ON " +
            sqlite::quoteIdentifier(searchOrderTable_) + " (No1, Titr_Asli)";
        searchOrderTable_.clear();
        if (!sqlite::exec(db_, sql))
            fail(sqlite::errorMessage(db_));
    }

private:
    // The table whose rows come now, for the indexes made once they are stored.
    struct Indexed
    {
        QByteArray table;
        std::vector<QByteArray> integerColumns;
        std::vector<ColumnInfo> columns;
    };
    Indexed indexed_;
    QByteArray searchOrderTable_;
    bool deferSearchOrder_ = false;

    struct TableColumns
    {
        QByteArray name;
        std::vector<QByteArray> columns;
    };
    struct LaterPlace
    {
        int table;
        int column;
        qint64 rowid;
    };

    static void bind(sqlite3_stmt* s, int index, const Cell& cell)
    {
        switch (cell.tag) {
        case NullCell:
        case LaterCell:
            sqlite3_bind_null(s, index);
            break;
        case IntegerCell:
            sqlite3_bind_int64(s, index, cell.integer);
            break;
        case RealCell:
            sqlite3_bind_double(s, index, cell.real);
            break;
        case TextCell:
            sqlite3_bind_text(s, index, cell.data, int(cell.size), SQLITE_STATIC);
            break;
        case BlobCell:
            sqlite3_bind_blob(s, index, cell.data, int(cell.size), SQLITE_STATIC);
            break;
        }
    }

    // Rows before the next value to come are whole.
    void publish()
    {
        if (nextLater_ < later_.size())
            values_->advance(later_[nextLater_].table, later_[nextLater_].rowid);
        else
            values_->advance(int(tables_.size()), 0);
    }

    sqlite::Statement prepareUpdate(const LaterPlace& place)
    {
        const TableColumns& table = tables_[std::size_t(place.table)];
        // The row id under a name no column of the table takes.
        QByteArray rowid;
        for (const char* name : {"rowid", "_rowid_", "oid"})
            if (rowid.isEmpty() && std::none_of(table.columns.begin(), table.columns.end(),
                                                [name](const QByteArray& c) {
                                                    return c.compare(name, Qt::CaseInsensitive) ==
                                                           0;
                                                }))
                rowid = name;
        if (rowid.isEmpty())
            fail(QCoreApplication::translate("archive", "table \"%1\" hides its row ids")
                     .arg(QString::fromUtf8(table.name)));
        const QByteArray sql = "UPDATE " + sqlite::quoteIdentifier(table.name) + " SET " +
                               sqlite::quoteIdentifier(table.columns[std::size_t(place.column)]) +
                               " = ? WHERE " + rowid + " = ?";
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &statement, nullptr) !=
            SQLITE_OK)
            fail(sqlite::errorMessage(db_));
        return sqlite::Statement(statement);
    }

    // Indexes on the integer columns make the lookups by issue number and key cheap. Each
    // also holds the table's first integer column (its key, Id in the archive), so that rows
    // of one issue come out in key order without a sort that would copy every text. They are
    // built once a table's rows are stored, in one sort each, rather than kept up to date row
    // by row: the rows are short then, their long values coming later.
    void createIndexes(const QByteArray& table, const std::vector<QByteArray>& columns)
    {
        for (const QByteArray& column : columns) {
            QByteArray keys = sqlite::quoteIdentifier(column);
            if (column != columns.front())
                keys += ", " + sqlite::quoteIdentifier(columns.front());
            const QByteArray sql =
                "CREATE INDEX " +
                sqlite::quoteIdentifier("kavresh_index_" + QByteArray::number(++indexes_)) +
                " ON " + sqlite::quoteIdentifier(table) + " (" + keys + ")";
            if (!sqlite::exec(db_, sql))
                fail(sqlite::errorMessage(db_));
        }
    }

    static bool ordersSearches(const QByteArray& table, const std::vector<ColumnInfo>& columns)
    {
        const auto has = [&columns](const char* name) {
            return std::any_of(columns.begin(), columns.end(), [name](const ColumnInfo& c) {
                return c.name.compare(name, Qt::CaseInsensitive) == 0;
            });
        };
        return table.compare(kavreshTable, Qt::CaseInsensitive) == 0 && has("No1") &&
               has("Titr_Asli");
    }

    // A flipped type byte can turn a column into another of the same size (text into binary,
    // a memo into an OLE object): the stored bytes then read as values of the wrong kind. The
    // article table's columns are known, so such a definition is damage.
    static void checkArticleColumns(const QByteArray& table, const std::vector<ColumnInfo>& columns)
    {
        if (table.compare(kavreshTable, Qt::CaseInsensitive) != 0)
            return;
        for (const ColumnInfo& column : columns) {
            for (const KavreshColumn& known : kavreshColumns) {
                const QByteArray knownName(known.name.data(), qsizetype(known.name.size()));
                if (column.name.compare(knownName, Qt::CaseInsensitive) != 0)
                    continue;
                const ColumnKind expected =
                    known.kind == KavreshColumn::Kind::Integer ? IntegerColumn : TextColumn;
                if (column.kind != expected)
                    throw StoreError(
                        QCoreApplication::translate("archive",
                                                    "column \"%1\" of table \"%2\" holds %3 "
                                                    "where %4 belongs")
                            .arg(QString::fromUtf8(column.name), QString::fromUtf8(table),
                                 kindName(column.kind), kindName(expected)),
                        false);
            }
        }
    }
    static QString kindName(ColumnKind kind)
    {
        switch (kind) {
        case IntegerColumn:
            return QCoreApplication::translate("archive", "integers");
        case RealColumn:
            return QCoreApplication::translate("archive", "numbers");
        case TextColumn:
            return QCoreApplication::translate("archive", "text");
        case BlobColumn:
            break;
        }
        return QCoreApplication::translate("archive", "binary data");
    }

    static QByteArray typeName(ColumnKind kind)
    {
        switch (kind) {
        case IntegerColumn:
            return "INTEGER";
        case RealColumn:
            return "REAL";
        case TextColumn:
            return "TEXT";
        case BlobColumn:
            break;
        }
        return "BLOB";
    }
    [[noreturn]] void fail(const QString& what) const
    {
        const int code = sqlite3_errcode(db_) & 0xFF;
        throw StoreError(what, code == SQLITE_FULL || code == SQLITE_IOERR || code == SQLITE_NOMEM);
    }

    sqlite3* db_;
    std::shared_ptr<LaterValues> values_;
    sqlite::Statement insert_;
    QString table_;
    int indexes_ = 0;
    std::vector<TableColumns> tables_;
    std::vector<LaterPlace> later_;
    std::size_t nextLater_ = 0;
    std::vector<LeftOutTable> leftOut_;
    std::map<std::pair<int, int>, sqlite::Statement> updates_;
};

QString damaged(const QString& why)
{
    return QCoreApplication::translate("archive", "the file is damaged (%1)").arg(why);
}

QString signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE:
    case SIGABRT:
        return QCoreApplication::translate("archive", "the reader crashed");
    case SIGXCPU:
        return QCoreApplication::translate("archive", "the reader ran out of time");
    default:
        return QCoreApplication::translate("archive", "the reader was stopped by signal %1")
            .arg(signal);
    }
}

// Turns the helper's end into the cause shown to the reader.
QString exitCause(const ReaderProcess::Exit& exit, const QString& errorText)
{
    if (!exit.finished)
        return damaged(QCoreApplication::translate("archive", "the reader stopped responding"));
    if (exit.signalled)
        return damaged(signalName(exit.code));
    const QString detail =
        errorText.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(readerText(errorText));
    switch (exit.code) {
    case ExitNotADatabase:
        return QCoreApplication::translate("archive", "it is not an Access database");
    case ExitUnreadable:
        return QCoreApplication::translate("archive", "the file cannot be read") + detail;
    case ExitDamaged:
        return damaged(errorText.isEmpty()
                           ? QCoreApplication::translate("archive", "the reader gave up")
                           : readerText(errorText));
    default:
        return QCoreApplication::translate("archive", "the reader failed with exit code %1")
                   .arg(exit.code) +
               detail;
    }
}

} // namespace

std::chrono::milliseconds loadDeadline(qint64 fileSize)
{
    // An undamaged archive loads at about 15 MB a second on a busy machine.
    return std::chrono::milliseconds(30000 + std::max<qint64>(fileSize, 0) / 1000);
}

QString cannotOpenMessage(const QString& file, const QString& cause)
{
    return QCoreApplication::translate("archive", "Cannot open the archive \"%1\": %2")
        .arg(file, cause);
}

// One load: the helper, the decoding of its stream and the storing of what it sends. Its reading
// may stop when every row has come and go on later, on another thread.
class ArchiveLoad final
{
public:
    ArchiveLoad(const QString& file, sqlite3* db, const LoadOptions& options)
        : file_(file), db_(db), options_(options), values_(std::make_shared<LaterValues>()),
          sink_(db, values_), decoder_(sink_)
    {
        sink_.setDeferSearchOrder(options.laterInBackground);
        const QFileInfo helper(options.helperPath);
        if (!helper.isFile() || !helper.isExecutable())
            throw error(
                QCoreApplication::translate("archive", "the reading helper \"%1\" is missing")
                    .arg(options.helperPath));

        // The largest pages keep an article's text on its row's page, where reading it needs
        // no gathering of overflow pages, and the database file is read and written in the
        // fewest calls: scans of it cost half of what they do with 8 KB pages.
        if (!sqlite::exec(db, "PRAGMA page_size = 65536; PRAGMA journal_mode = OFF; "
                              "PRAGMA synchronous = OFF; BEGIN"))
            throw error(sqlite::errorMessage(db));

        try {
            process_.emplace(options.helperPath, file, options.wholeTables);
        } catch (const std::runtime_error& e) {
            throw error(QCoreApplication::translate(
                            "archive", "the reading helper \"%1\" cannot be started (%2)")
                            .arg(options.helperPath, QString::fromLocal8Bit(e.what())));
        }

        // The main process holds everything decoded, so what it takes in is bounded by the
        // file's size whatever the helper sends; and the load by a deadline, since a helper
        // that keeps sending never stalls.
        const qint64 fileSize = QFileInfo(file).size();
        deadline_ = Clock::now() +
                    (options.deadline.count() > 0 ? options.deadline : loadDeadline(fileSize));
        decoder_.setBudget(valueBudget(std::uint64_t(fileSize)),
                           cellBudget(std::uint64_t(fileSize)));
        lastData_ = Clock::now();
    }

    const std::shared_ptr<LaterValues>& values() const { return values_; }
    const std::vector<LeftOutTable>& leftOut() const { return sink_.leftOutTables(); }

    // Reads until the stream ends, or with `untilRows` until every row has come while values
    // are still to come; answers whether the stream ended. Raises ArchiveError, or LoadEnded
    // when the progress callback or stop() ended it.
    bool read(bool untilRows)
    {
        try {
            if (!untilRows)
                sink_.createSearchOrderIndex(); // left by the rows phase, if at all
            return readStream(untilRows);
        } catch (const MalformedStream& e) {
            // The helper's own verdict, if it has one, says more than the broken stream.
            process_->kill();
            const auto exit = process_->wait(options_.stallTimeout);
            if (exit.finished && !exit.signalled && exit.code != ExitOk)
                throw error(exitCause(exit, process_->errorText()));
            throw error(damaged(QCoreApplication::translate("archive", "the reader sent %1")
                                    .arg(readerText(QString::fromUtf8(e.what())))));
        } catch (const OverBudget& e) {
            stopHelper();
            throw error(damaged(QCoreApplication::translate("archive", "it decodes to %1")
                                    .arg(readerText(QString::fromUtf8(e.what())))));
        } catch (const StoreError& e) {
            stopHelper();
            throw storeFailure(e);
        }
    }

    // After the stream ended: the helper's verdict, and the loaded copy made read-only.
    void finish()
    {
        const auto exit = process_->wait(options_.stallTimeout);
        if (!exit.finished || exit.signalled || exit.code != ExitOk)
            throw error(exitCause(exit, process_->errorText()));
        if (!decoder_.complete())
            throw error(
                damaged(QCoreApplication::translate("archive", "the reader's output ended early")));
        try {
            sink_.createSearchOrderIndex();
        } catch (const StoreError& e) {
            throw storeFailure(e);
        }
        // Nothing may change the loaded copy: the archive is only read.
        if (!sqlite::exec(db_, "COMMIT; PRAGMA query_only = ON"))
            throw error(sqlite::errorMessage(db_));
        values_->finish();
    }

    // Ends a read on another thread within about 100 ms.
    void stop() { stopped_ = true; }
    // Waits while the values are held; the time held counts neither as the helper's stall nor
    // towards the deadline. Answers false when stopped meanwhile.
    bool awaitRelease()
    {
        const auto begin = Clock::now();
        while (!values_->awaitRelease(kPollInterval))
            if (stopped_)
                return false;
        deadline_ += Clock::now() - begin;
        lastData_ = Clock::now();
        return true;
    }
    void dropProgress() { options_.progress = nullptr; }

    ArchiveError storeFailure(const StoreError& e) const
    {
        const QString& what = e.message();
        return error(e.noRoom() ? QCoreApplication::translate(
                                      "archive", "there is no room for its loaded copy (%1)")
                                      .arg(what)
                                : damaged(what));
    }
    ArchiveError error(const QString& cause) const
    {
        return ArchiveError(cannotOpenMessage(file_, cause));
    }
    QString endedMessage() const
    {
        return cannotOpenMessage(file_,
                                 QCoreApplication::translate("archive", "reading was ended"));
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kPollInterval{100};

    void stopHelper()
    {
        process_->kill();
        process_->wait(options_.stallTimeout);
    }

    bool readStream(bool untilRows)
    {
        QByteArray chunk;
        for (;;) {
            if (untilRows && decoder_.rowsComplete() && sink_.laterLeft() > 0)
                return false;
            // Held again while the texts load in the background: the helper stops too, once
            // the pipe is full.
            if (!untilRows && options_.laterInBackground && values_->held() && !awaitRelease()) {
                stopHelper();
                throw LoadEnded(endedMessage());
            }
            const auto now = Clock::now();
            if (stopped_) {
                stopHelper();
                throw LoadEnded(endedMessage());
            }
            if (now >= deadline_) {
                stopHelper();
                throw error(damaged(QCoreApplication::translate(
                    "archive", "reading it takes far longer than its size "
                               "needs")));
            }
            if (now - lastData_ >= options_.stallTimeout) {
                stopHelper();
                throw error(damaged(
                    QCoreApplication::translate("archive", "the reader stopped responding")));
            }
            if (options_.progress && now - lastProgress_ >= kPollInterval) {
                lastProgress_ = now;
                if (!options_.progress(received_)) {
                    stopHelper();
                    throw LoadEnded(endedMessage());
                }
            }
            const auto wait = std::min<Clock::duration>(
                {deadline_ - now, lastData_ + options_.stallTimeout - now, kPollInterval});
            const auto result =
                process_->read(chunk, std::chrono::ceil<std::chrono::milliseconds>(wait));
            if (result == ReaderProcess::ReadResult::Stalled)
                continue; // the stall or the deadline, said above
            if (result == ReaderProcess::ReadResult::EndOfOutput)
                return true;
            lastData_ = Clock::now();
            received_ += std::uint64_t(chunk.size());
            decoder_.feed(chunk.constData(), std::size_t(chunk.size()));
        }
    }

    QString file_;
    sqlite3* db_;
    LoadOptions options_;
    std::shared_ptr<LaterValues> values_;
    SqliteSink sink_;
    StreamDecoder decoder_;
    std::optional<ReaderProcess> process_;
    Clock::time_point deadline_;
    Clock::time_point lastData_;
    Clock::time_point lastProgress_;
    std::uint64_t received_ = 0;
    std::atomic<bool> stopped_ = false;
};

BackgroundLoad::BackgroundLoad(std::unique_ptr<ArchiveLoad> load,
                               std::function<void(const QString&)> failed)
    : load_(std::move(load)), values_(load_->values())
{
    load_->dropProgress();
    thread_ = std::thread([this, failed = std::move(failed)] {
        try {
            if (!load_->awaitRelease())
                throw LoadEnded(load_->endedMessage());
            load_->read(false);
            load_->finish();
        } catch (const LoadEnded& e) {
            values_->fail(e.message());
        } catch (const ArchiveError& e) {
            values_->fail(e.message());
            if (failed)
                failed(e.message());
        } catch (const std::exception& e) {
            const QString message = load_->error(QString::fromUtf8(e.what())).message();
            values_->fail(message);
            if (failed)
                failed(message);
        }
    });
}

BackgroundLoad::~BackgroundLoad()
{
    load_->stop();
    thread_.join();
    values_->fail(load_->endedMessage());
}

LoadResult loadArchive(const QString& file, sqlite3* db, const LoadOptions& options)
{
    auto load = std::make_unique<ArchiveLoad>(file, db, options);
    if (options.laterHeld)
        load->values()->hold();
    LoadResult result;
    if (!load->read(options.laterInBackground)) {
        // Every table has come: the tables left out are known.
        result.leftOut = load->leftOut();
        result.background = std::make_unique<BackgroundLoad>(std::move(load), options.laterFailed);
        return result;
    }
    load->finish();
    result.leftOut = load->leftOut();
    return result;
}

} // namespace archive

#include "ArchiveLoader.h"

#include "ArchiveError.h"
#include "ErrorText.h"
#include "KavreshColumns.h"
#include "ReaderProcess.h"
#include "ReaderStream.h"
#include "Sqlite.h"

#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>

namespace archive {
namespace {

using namespace reader;

// The loaded data could not be stored: the file's fault (two tables of one name, or a known
// column of the wrong kind), or the machine's, when the temporary folder or memory is full.
class StoreError final : public std::runtime_error
{
public:
    StoreError(const QString& what, bool noRoom)
        : std::runtime_error(whatText(what)), noRoom_(noRoom)
    {
    }
    bool noRoom() const { return noRoom_; }

private:
    bool noRoom_;
};

// Writes the decoded tables into SQLite with one prepared insert per table.
class SqliteSink final : public StreamSink
{
public:
    explicit SqliteSink(sqlite3* db) : db_(db) {}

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
            fail(QStringLiteral("table \"%1\" cannot be stored: %2")
                     .arg(QString::fromUtf8(name), sqlite::errorMessage(db_)));
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, insert.constData(), int(insert.size()), &statement, nullptr) !=
            SQLITE_OK)
            fail(sqlite::errorMessage(db_));
        insert_.reset(statement);
        table_ = QString::fromUtf8(name);
        createIndexes(name, integerColumns);
        createSearchOrderIndex(name, columns);
    }

    void row(const std::vector<Cell>& cells) override
    {
        sqlite3_stmt* s = insert_.get();
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const Cell& cell = cells[i];
            const int index = int(i) + 1;
            switch (cell.tag) {
            case NullCell:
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
        if (sqlite3_step(s) != SQLITE_DONE)
            fail(QStringLiteral("a row of table \"%1\" cannot be stored: %2")
                     .arg(table_, sqlite::errorMessage(db_)));
        sqlite3_reset(s);
    }

    void endTable(std::uint64_t) override { insert_.reset(); }

private:
    // Indexes on the integer columns make the lookups by issue number and key cheap. Each
    // also holds the table's first integer column (its key, Id in the archive), so that rows
    // of one issue come out in key order without a sort that would copy every text. They are
    // made before the rows come: built afterwards, each would read every text back from the
    // file, while rows arrive in key order and keeping them up to date costs little.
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

    // The archive search lists its hits by issue and title; an index in that order spares it
    // sorting the texts of every hit.
    void createSearchOrderIndex(const QByteArray& table, const std::vector<ColumnInfo>& columns)
    {
        const auto has = [&columns](const char* name) {
            return std::any_of(columns.begin(), columns.end(), [name](const ColumnInfo& c) {
                return c.name.compare(name, Qt::CaseInsensitive) == 0;
            });
        };
        if (table.compare("Kavresh", Qt::CaseInsensitive) != 0 || !has("No1") || !has("Titr_Asli"))
            return;
        const QByteArray sql =
            "CREATE INDEX " +
            sqlite::quoteIdentifier("kavresh_index_" + QByteArray::number(++indexes_)) + " ON " +
            sqlite::quoteIdentifier(table) + " (No1, Titr_Asli)";
        if (!sqlite::exec(db_, sql))
            fail(sqlite::errorMessage(db_));
    }

    // A flipped type byte can turn a column into another of the same size (text into binary,
    // a memo into an OLE object): the stored bytes then read as values of the wrong kind. The
    // article table's columns are known, so such a definition is damage.
    static void checkArticleColumns(const QByteArray& table, const std::vector<ColumnInfo>& columns)
    {
        if (table.compare("Kavresh", Qt::CaseInsensitive) != 0)
            return;
        for (const ColumnInfo& column : columns) {
            for (const KavreshColumn& known : kavreshColumns) {
                const QByteArray knownName(known.name.data(), qsizetype(known.name.size()));
                if (column.name.compare(knownName, Qt::CaseInsensitive) != 0)
                    continue;
                const ColumnKind expected =
                    known.kind == KavreshColumn::Kind::Integer ? IntegerColumn : TextColumn;
                if (column.kind != expected)
                    throw StoreError(QStringLiteral("column \"%1\" of table \"%2\" holds %3 "
                                                    "where %4 belongs")
                                         .arg(QString::fromUtf8(column.name),
                                              QString::fromUtf8(table), kindName(column.kind),
                                              kindName(expected)),
                                     false);
            }
        }
    }
    static QString kindName(ColumnKind kind)
    {
        switch (kind) {
        case IntegerColumn:
            return QStringLiteral("integers");
        case RealColumn:
            return QStringLiteral("numbers");
        case TextColumn:
            return QStringLiteral("text");
        case BlobColumn:
            break;
        }
        return QStringLiteral("binary data");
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
    sqlite::Statement insert_;
    QString table_;
    int indexes_ = 0;
};

QString damaged(const QString& why)
{
    return QStringLiteral("the file is damaged (%1)").arg(why);
}

QString signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE:
    case SIGABRT:
        return QStringLiteral("the reader crashed");
    case SIGXCPU:
        return QStringLiteral("the reader ran out of time");
    default:
        return QStringLiteral("the reader was stopped by signal %1").arg(signal);
    }
}

// Turns the helper's end into the cause shown to the reader.
QString exitCause(const ReaderProcess::Exit& exit, const QString& errorText)
{
    if (!exit.finished)
        return damaged(QStringLiteral("the reader stopped responding"));
    if (exit.signalled)
        return damaged(signalName(exit.code));
    const QString detail = errorText.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(errorText);
    switch (exit.code) {
    case ExitNotADatabase:
        return QStringLiteral("it is not an Access database");
    case ExitUnreadable:
        return QStringLiteral("the file cannot be read") + detail;
    case ExitDamaged:
        return damaged(errorText.isEmpty() ? QStringLiteral("the reader gave up") : errorText);
    default:
        return QStringLiteral("the reader failed with exit code %1").arg(exit.code) + detail;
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
    return QStringLiteral("Cannot open the archive \"%1\": %2").arg(file, cause);
}

void loadArchive(const QString& file, sqlite3* db, const LoadOptions& options)
{
    const auto error = [&file](const QString& cause) {
        return ArchiveError(cannotOpenMessage(file, cause));
    };

    const QFileInfo helper(options.helperPath);
    if (!helper.isFile() || !helper.isExecutable())
        throw error(QStringLiteral("the reading helper \"%1\" is missing").arg(options.helperPath));

    // The largest pages keep an article's text on its row's page, where reading it needs no
    // gathering of overflow pages, and the database file is read and written in the fewest
    // calls: scans of it cost half of what they do with 8 KB pages.
    if (!sqlite::exec(db, "PRAGMA page_size = 65536; PRAGMA journal_mode = OFF; "
                          "PRAGMA synchronous = OFF; BEGIN"))
        throw error(sqlite::errorMessage(db));

    std::optional<ReaderProcess> process;
    try {
        process.emplace(options.helperPath, file);
    } catch (const std::runtime_error& e) {
        throw error(QStringLiteral("the reading helper \"%1\" cannot be started (%2)")
                        .arg(options.helperPath, QString::fromLocal8Bit(e.what())));
    }

    // The main process holds everything decoded, so what it takes in is bounded by the file's
    // size whatever the helper sends; and the load by a deadline, since a helper that keeps
    // sending never stalls.
    const qint64 fileSize = QFileInfo(file).size();
    const auto deadline =
        std::chrono::steady_clock::now() +
        (options.deadline.count() > 0 ? options.deadline : loadDeadline(fileSize));
    SqliteSink sink(db);
    StreamDecoder decoder(sink);
    decoder.setBudget(valueBudget(std::uint64_t(fileSize)), cellBudget(std::uint64_t(fileSize)));
    QByteArray chunk;
    const auto stop = [&process, &options] {
        process->kill();
        process->wait(options.stallTimeout);
    };
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds kProgressInterval{100};
    auto lastData = Clock::now();
    auto lastProgress = Clock::time_point();
    std::uint64_t received = 0;
    try {
        for (;;) {
            const auto now = Clock::now();
            if (now >= deadline) {
                stop();
                throw error(damaged(QStringLiteral("reading it takes far longer than its size "
                                                   "needs")));
            }
            if (now - lastData >= options.stallTimeout) {
                stop();
                throw error(damaged(QStringLiteral("the reader stopped responding")));
            }
            if (options.progress && now - lastProgress >= kProgressInterval) {
                lastProgress = now;
                if (!options.progress(received)) {
                    stop();
                    throw LoadEnded(cannotOpenMessage(file, QStringLiteral("reading was ended")));
                }
            }
            auto wait =
                std::min<Clock::duration>(deadline - now, lastData + options.stallTimeout - now);
            if (options.progress)
                wait = std::min<Clock::duration>(wait, kProgressInterval);
            const auto result =
                process->read(chunk, std::chrono::ceil<std::chrono::milliseconds>(wait));
            if (result == ReaderProcess::ReadResult::Stalled)
                continue; // the stall or the deadline, said above
            if (result == ReaderProcess::ReadResult::EndOfOutput)
                break;
            lastData = Clock::now();
            received += std::uint64_t(chunk.size());
            decoder.feed(chunk.constData(), std::size_t(chunk.size()));
        }
    } catch (const MalformedStream& e) {
        // The helper's own verdict, if it has one, says more than the broken stream.
        process->kill();
        const auto exit = process->wait(options.stallTimeout);
        if (exit.finished && !exit.signalled && exit.code != ExitOk)
            throw error(exitCause(exit, process->errorText()));
        throw error(damaged(QStringLiteral("the reader sent %1").arg(QString::fromUtf8(e.what()))));
    } catch (const OverBudget& e) {
        stop();
        throw error(damaged(QStringLiteral("it decodes to %1").arg(QString::fromUtf8(e.what()))));
    } catch (const StoreError& e) {
        const QString what = QString::fromUtf8(e.what());
        throw error(e.noRoom()
                        ? QStringLiteral("there is no room for its loaded copy (%1)").arg(what)
                        : damaged(what));
    }

    const auto exit = process->wait(options.stallTimeout);
    if (!exit.finished || exit.signalled || exit.code != ExitOk)
        throw error(exitCause(exit, process->errorText()));
    if (!decoder.complete())
        throw error(damaged(QStringLiteral("the reader's output ended early")));

    // Nothing may change the loaded copy: the archive is only read.
    if (!sqlite::exec(db, "COMMIT; PRAGMA query_only = ON"))
        throw error(sqlite::errorMessage(db));
}

} // namespace archive

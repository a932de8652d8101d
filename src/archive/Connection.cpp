// SPDX-License-Identifier: GPL-3.0-or-later

#include "Connection.h"

#include "ArchiveError.h"
#include "ArchiveLoader.h"
#include "KavreshColumns.h"
#include "LaterValues.h"
#include "Like.h"
#include "ReaderText.h"
#include "Sqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace archive {
namespace {

// The only provider the connection string may name (compared without regard to case), and the one
// the error messages ask for.
const QString kJetProvider = QStringLiteral("Microsoft.Jet.OLEDB.4.0");

// The value of `key` in "Key=Value;Key=Value", keys compared without regard to case.
std::optional<QString> connectionValue(const QString& text, const QString& key)
{
    // The first part whose key matches wins, so "Provider=A;provider=B" answers "A"; parts without
    // '=' are skipped.
    const QStringList parts = text.split(QLatin1Char(';'));
    for (const QString& part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0 || part.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString value = part.mid(eq + 1).trimmed();
        // A value wrapped in a matching pair of quotes loses them: `Data Source="archive.mdb"`
        // gives archive.mdb, while a lone quote or two different quote marks stay as written.
        if (value.size() >= 2 &&
            (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value;
    }
    // A missing key answers nullopt; an empty value answers an empty string, which the callers
    // refuse as well.
    return std::nullopt;
}

} // namespace

Connection::Connection() = default;

Connection::~Connection()
{
    // Disconnecting joins any pending connecting thread and ends the background load before the
    // database is let go.
    SetConnected(false);
}

void Connection::SetConnectionString(const QString& text)
{
    connectionString_ = text;
}

QString Connection::helperPath() const
{
    if (!helperPath_.isEmpty())
        return helperPath_;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kavresh-jet-reader");
}

QString Connection::dataSource() const
{
    // The provider is checked before the Data Source, so a string that lacks both reports the
    // provider.
    const auto provider = connectionValue(connectionString_, QStringLiteral("Provider"));
    if (!provider || provider->isEmpty())
        throw ArchiveError(QCoreApplication::translate(
                               "archive", "The connection string names no provider; the archive "
                                          "needs \"%1\"")
                               .arg(kJetProvider));
    if (provider->compare(kJetProvider, Qt::CaseInsensitive) != 0)
        throw ArchiveError(QCoreApplication::translate(
                               "archive", "The provider \"%1\" is not supported; the archive "
                                          "needs \"%2\"")
                               .arg(*provider, kJetProvider));
    auto source = connectionValue(connectionString_, QStringLiteral("Data Source"));
    if (!source || source->isEmpty())
        throw ArchiveError(
            QCoreApplication::translate("archive", "The connection string names no Data Source"));
    // The design writes paths with backslashes; here the separator is the slash.
    source->replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A relative path is resolved against the current directory, and cleanPath folds the rest:
    // "dir/../a.mdb" becomes "<current directory>/a.mdb".
    return QDir::cleanPath(QFileInfo(*source).absoluteFilePath());
}

void Connection::setWaitFeedback(std::function<void(bool)> feedback)
{
    waitFeedback_ = std::move(feedback);
    // A background load already running takes the new feedback at once; one that comes later gets
    // it in adopt.
    if (background_)
        background_->values()->setFeedback(waitFeedback_);
}

void Connection::releaseLater()
{
    if (background_)
        background_->values()->release();
}

void Connection::holdLaterAgain()
{
    if (background_)
        background_->values()->hold();
}

QString Connection::leftOutCause(const QString& table) const
{
    // The names are compared without regard to case, as SQL table names are.
    for (const LeftOutTable& left : leftOut_)
        if (left.name.compare(table, Qt::CaseInsensitive) == 0)
            return QCoreApplication::translate(
                       "archive", "the table \"%1\" was left out, the file is damaged there (%2)")
                .arg(left.name, readerText(left.reason));
    return QString();
}

std::shared_ptr<LaterValues> Connection::laterValues() const
{
    // Also null while not connected, or when the load stored every long value before returning.
    return background_ ? background_->values() : nullptr;
}

// What a finished open hands to adopt: the database, the background load still storing long
// values, and the tables left out.
struct Connection::Opened
{
    std::shared_ptr<sqlite3> db;
    std::unique_ptr<BackgroundLoad> background;
    std::vector<LeftOutTable> leftOut;
};

// A connecting begun by startConnecting: its thread, what it read so far and what came of it.
struct Connection::Pending
{
    QString connectionString;
    // bytes is written by the loading thread's progress callback and read by awaitPending; ended
    // is set by the waiting side so that this callback answers false. The mutex guards done,
    // opened and error.
    std::atomic<std::uint64_t> bytes{0};
    std::atomic<bool> ended{false};
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    Opened opened;
    std::exception_ptr error;
    std::thread thread;
};

// Taken from the connection's settings at the moment of the call; startConnecting then puts its
// own progress callback in place of the user's.
LoadOptions Connection::loadOptions() const
{
    LoadOptions options;
    options.helperPath = helperPath();
    options.stallTimeout = stallTimeout_;
    options.deadline = loadDeadline_;
    options.progress = loadProgress_;
    options.laterInBackground = laterInBackground_;
    options.laterHeld = holdLater_;
    // The archive needs its own table whole; any other may be left out for damage.
    options.wholeTables = {
        QString::fromLatin1(kavreshTable.data(), qsizetype(kavreshTable.size()))};
    // The callback runs on the load's thread and may outlive the application object; the QPointer
    // then reads null and the message is dropped.
    if (laterFailed_ && QCoreApplication::instance()) {
        // Said on the main thread, unless the program has gone meanwhile.
        options.laterFailed = [failed = laterFailed_,
                               app = QPointer<QCoreApplication>(QCoreApplication::instance())](
                                  const QString& message) {
            if (app)
                QMetaObject::invokeMethod(
                    app, [failed, message] { failed(message); }, Qt::QueuedConnection);
        };
    }
    return options;
}

Connection::Opened Connection::open(const QString& file, const LoadOptions& options)
{
    const QFileInfo info(file);
    if (!info.exists())
        throw ArchiveError(cannotOpenMessage(
            file, QCoreApplication::translate("archive", "the file does not exist")));
    if (!info.isFile())
        throw ArchiveError(
            cannotOpenMessage(file, QCoreApplication::translate("archive", "it is not a file")));

    // Checked before any database is created, so a missing file costs nothing.
    sqlite3* raw = nullptr;
    // An empty name makes SQLite create a private temporary file, unlinked at once; its pages
    // are cached within a fixed budget and the rest is the system's file cache.
    // Serialized: the thread that loads the long texts shares the connection.
    const int rc = sqlite3_open_v2(
        "", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // Wrapped at once so that the handle is closed on every throw below, including when
    // sqlite3_open_v2 itself failed and still handed back a handle for its message.
    sqlite::Database db(raw);
    if (rc != SQLITE_OK)
        throw ArchiveError(cannotOpenMessage(file, sqlite::errorMessage(raw)));
    // Before any statement: every LIKE on the connection takes both forms of yeh as one.
    if (installLike(db.get()) != SQLITE_OK)
        throw ArchiveError(cannotOpenMessage(file, sqlite::errorMessage(db.get())));
    LoadOptions withThread = options;
    // sqlite3_db_mutex answers null when the connection is not serialized; the long values are
    // then stored before loadArchive returns instead of on a thread.
    withThread.laterInBackground = options.laterInBackground && sqlite3_db_mutex(db.get());
    LoadResult loaded = loadArchive(file, db.get(), withThread);
    // The deleter closes the database once the last holder, the connection or a result, lets go of
    // it.
    return {std::shared_ptr<sqlite3>(db.release(), sqlite::DatabaseDeleter()),
            std::move(loaded.background), std::move(loaded.leftOut)};
}

void Connection::adopt(Opened opened)
{
    db_ = std::move(opened.db);
    background_ = std::move(opened.background);
    leftOut_ = std::move(opened.leftOut);
    if (background_)
        background_->values()->setFeedback(waitFeedback_);
}

void Connection::SetConnected(bool connected)
{
    // Order matters: the pending thread first, then the background load, whose thread writes into
    // the database, then the database itself.
    if (!connected) {
        dropPending();
        background_.reset();
        db_.reset();
        leftOut_.clear();
        return;
    }
    // Already connected: a changed connection string takes effect only after disconnecting.
    if (db_)
        return;
    // A pending connecting for the same string is waited for and taken over; one for another
    // string is dropped and the file is opened anew here, on the caller's thread.
    if (pending_ && pending_->connectionString == connectionString_) {
        adopt(awaitPending());
        return;
    }
    dropPending();
    adopt(open(dataSource(), loadOptions()));
}

void Connection::startConnecting()
{
    // With a bad connection string no thread starts, and SetConnected(true) raises the error
    // later.
    if (db_ || pending_)
        return;
    QString file;
    try {
        file = dataSource();
    } catch (const ArchiveError&) {
        return; // said by SetConnected
    }
    auto pending = std::make_unique<Pending>();
    Pending* const p = pending.get();
    p->connectionString = connectionString_;
    LoadOptions options = loadOptions();
    // The load's own progress only records the bytes and asks whether the waiter ended it; the
    // user's callback runs on the waiting thread in awaitPending. The raw pointer stays valid
    // because every path that drops the Pending joins its thread first.
    options.progress = [p](std::uint64_t bytes) {
        p->bytes = bytes;
        return !p->ended;
    };
    p->thread = std::thread([p, file, options = std::move(options)] {
        Opened opened;
        std::exception_ptr error;
        try {
            opened = open(file, options);
        } catch (...) {
            error = std::current_exception();
        }
        // Published under the mutex so that awaitPending sees done together with opened and error.
        const std::lock_guard lock(p->mutex);
        p->opened = std::move(opened);
        p->error = error;
        p->done = true;
        p->changed.notify_all();
    });
    pending_ = std::move(pending);
}

Connection::Opened Connection::awaitPending()
{
    // Moved out first, so pending_ is already null when this rethrows.
    const std::unique_ptr<Pending> p = std::move(pending_);
    {
        std::unique_lock lock(p->mutex);
        while (!p->done) {
            // Wakes at least every 100 ms; on a timeout the user's callback gets the bytes so far,
            // unlocked so the thread can finish meanwhile. Once it answers false, ended stops
            // further calls and makes the load's progress answer false, so the load ends with
            // LoadEnded, rethrown below.
            if (p->changed.wait_for(lock, std::chrono::milliseconds(100)) ==
                    std::cv_status::timeout &&
                loadProgress_ && !p->ended) {
                lock.unlock();
                const bool goOn = loadProgress_(p->bytes);
                lock.lock();
                if (!goOn)
                    p->ended = true;
            }
        }
    }
    p->thread.join();
    if (p->error)
        std::rethrow_exception(p->error);
    return std::move(p->opened);
}

void Connection::dropPending()
{
    if (!pending_)
        return;
    // ended makes the load's next progress call answer false; whatever the thread produced, a
    // database or an error, is destroyed with the Pending.
    pending_->ended = true;
    pending_->thread.join();
    pending_.reset();
}

} // namespace archive

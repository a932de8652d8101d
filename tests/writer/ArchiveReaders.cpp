// SPDX-License-Identifier: GPL-3.0-or-later

#include "ArchiveReaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <glib.h> // before mdbtools.h, which wraps it in extern "C"
#include <mdbtools.h>
#include <memory>
#include <stdexcept>

namespace readers {

namespace {

// Throws std::runtime_error carrying the message as UTF-8; it is marked noreturn, so callers need
// no code after it.
[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

QProcessEnvironment toolEnvironment()
{
    // The changes go into a copy of the system environment that is handed to the child process, so
    // this process's own environment is left as it is.
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("MDBICONV")); // keep mdbtools' output in UTF-8
    env.remove(QStringLiteral("MDB_JET3_CHARSET"));
    return env;
}

} // namespace

QByteArray runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessEnvironment(toolEnvironment());
    p.start(program, args);
    // 120000 ms is two minutes; if the tool is still running by then, finished is false and the
    // run fails.
    const bool finished = p.waitForFinished(120000);
    // Warnings count as failures: mdbtools warns, and goes on, about pages the usage map lists
    // wrongly and memos whose length does not match.
    const QByteArray errors = p.readAllStandardError();
    // The failure message names the program, its arguments joined by spaces, and whatever the tool
    // wrote to standard error.
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ||
        !errors.isEmpty())
        fail(QStringLiteral("%1 %2 failed: %3")
                 .arg(program, args.join(u' '), QString::fromUtf8(errors)));
    return p.readAllStandardOutput();
}

std::vector<tools::ArticleRow> libmdb(const QString& file)
{
    // libmdb runs inside this process, so the variable is removed from the process's own
    // environment here rather than from a child's.
    qunsetenv("MDBICONV");
    const QByteArray path = file.toLocal8Bit();
    // The handle is closed through mdb_close on every way out, including the throws from fail.
    std::unique_ptr<MdbHandle, decltype(&mdb_close)> mdb(mdb_open(path.constData(), MDB_NOFLAGS),
                                                         &mdb_close);
    if (!mdb)
        fail(QStringLiteral("libmdb cannot open %1").arg(file));
    // Every text value is cut at the bind size: keep it above the largest value in UTF-8.
    constexpr size_t BindSize = 4 << 20;
    mdb_set_bind_size(mdb.get(), BindSize);
    std::unique_ptr<MdbTableDef, decltype(&mdb_free_tabledef)> table(
        mdb_read_table_by_name(mdb.get(), const_cast<gchar*>("Kavresh"), MDB_TABLE),
        &mdb_free_tabledef);
    if (!table)
        fail(QStringLiteral("libmdb finds no table Kavresh in %1").arg(file));
    mdb_read_columns(table.get());
    // The binding below assumes exactly seven columns, taken in table order.
    if (table->num_cols != 7)
        fail(QStringLiteral("libmdb: %1 columns").arg(table->num_cols));

    // There is one zero-filled buffer of the bind size per column, seven in all, about 28 MiB,
    // kept alive while the rows are fetched.
    std::vector<QByteArray> values(7, QByteArray(int(BindSize), '\0'));
    std::vector<int> lengths(7, 0);
    for (int i = 0; i < 7; ++i)
        mdb_bind_column(table.get(), i + 1, values[i].data(), &lengths[i]);

    std::vector<tools::ArticleRow> rows;
    std::vector<MdbField> fields(7);
    mdb_rewind_table(table.get());
    while (mdb_fetch_row(table.get())) {
        // The bound values say "" for NULL too: read the row's null mask through libmdb.
        int start = 0;
        size_t size = 0;
        // The row just fetched is looked up at cur_row - 1 to get its offset and size on the page;
        // a failure here stops the whole read.
        if (mdb_find_row(mdb.get(), int(table->cur_row) - 1, &start, &size) != 0)
            fail(QStringLiteral("libmdb: row %1 not found again").arg(table->cur_row));
        // The mask keeps the low 13 bits of the offset before the row is split into fields, whose
        // is_null flags the two lambdas read.
        mdb_crack_row(table.get(), start & 0x1FFF, size, fields.data());
        auto text = [&](int c) -> std::optional<QString> {
            if (fields[c].is_null)
                return std::nullopt;
            // A non-null value is decoded as UTF-8, using the length libmdb wrote for it.
            return QString::fromUtf8(values[c].constData(), lengths[c]);
        };
        auto number = [&](int c) -> std::optional<int> {
            if (fields[c].is_null)
                return std::nullopt;
            // Numbers arrive as text, and QByteArray::toInt gives 0 for anything it cannot parse.
            return QByteArray(values[c].constData(), lengths[c]).toInt();
        };
        tools::ArticleRow r;
        // Fields are taken by position, 0 to 6, in the table's column order.
        r.id = number(0);
        r.no1 = number(1);
        r.authr = text(2);
        r.titrAsli = text(3);
        r.matn = text(4);
        r.page = text(5);
        r.season = text(6);
        rows.push_back(std::move(r));
    }
    return rows;
}

MdbReaderResult mdbReader(const QString& file)
{
    // NODE_EXECUTABLE and MDB_READER_SCRIPT are macros supplied to the build; the script's JSON
    // lists the tables, a row count, the columns and the rows.
    const QByteArray out =
        runTool(QStringLiteral(NODE_EXECUTABLE), {QStringLiteral(MDB_READER_SCRIPT), file});
    QJsonParseError error;
    const QJsonObject doc = QJsonDocument::fromJson(out, &error).object();
    // A failed parse still yields an empty object, so the error is checked before anything is read
    // from it.
    if (error.error != QJsonParseError::NoError)
        fail(QStringLiteral("mdb-reader output: %1").arg(error.errorString()));

    MdbReaderResult result;
    for (const auto t : doc[u"tables"].toArray())
        result.tables.append(t.toString());
    // -1 stands for a missing or non-numeric count.
    result.rowCount = doc[u"rowCount"].toInteger(-1);
    for (const auto c : doc[u"columns"].toArray()) {
        const QJsonObject o = c.toObject();
        // Each column is flattened to its name, type and size, separated by spaces.
        result.columns.append(QStringLiteral("%1 %2 %3")
                                  .arg(o[u"name"].toString(), o[u"type"].toString())
                                  .arg(o[u"size"].toInt()));
    }
    for (const auto v : doc[u"rows"].toArray()) {
        const QJsonObject o = v.toObject();
        auto text = [&](const char16_t* name) -> std::optional<QString> {
            const QJsonValue x = o[QStringView(name)];
            if (x.isNull())
                return std::nullopt;
            // A missing key comes back undefined rather than null, so it reaches this check and
            // fails like any other non-text value.
            if (!x.isString())
                fail(QStringLiteral("mdb-reader: %1 is not text").arg(QStringView(name)));
            return x.toString();
        };
        auto number = [&](const char16_t* name) -> std::optional<int> {
            const QJsonValue x = o[QStringView(name)];
            if (x.isNull())
                return std::nullopt;
            // A missing or non-numeric value gives 0 here, not nullopt.
            return x.toInt();
        };
        tools::ArticleRow r;
        r.id = number(u"Id");
        r.no1 = number(u"No1");
        r.authr = text(u"Authr");
        r.titrAsli = text(u"Titr_Asli");
        r.matn = text(u"Matn");
        r.page = text(u"Page");
        r.season = text(u"Season");
        result.rows.push_back(std::move(r));
    }
    return result;
}

std::vector<ExportRow> mdbExport(const QString& file)
{
    // Unquoted, with separators that no test value holds, so every value comes out as is.
    const QByteArray out = runTool(
        QStringLiteral(MDB_EXPORT),
        {QStringLiteral("-H"), QStringLiteral("-Q"), QStringLiteral("-d"), QStringLiteral("\x1f"),
         QStringLiteral("-R"), QStringLiteral("\x1e"), file, QStringLiteral("Kavresh")});
    std::vector<ExportRow> rows;
    // Empty pieces, such as the one after the final row separator, are skipped.
    for (const QByteArray& line : out.split('\x1e')) {
        if (line.isEmpty())
            continue;
        rows.push_back({line.split('\x1f')});
    }
    return rows;
}

QList<QByteArray> mdbJson(const QString& file)
{
    QList<QByteArray> lines =
        runTool(QStringLiteral(MDB_JSON), {file, QStringLiteral("Kavresh")}).split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

} // namespace readers

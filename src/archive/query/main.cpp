// SPDX-License-Identifier: GPL-3.0-or-later
// kavresh-query ARCHIVE.mdb "STATEMENT"   (also --help, --version)
//
// Opens an archive through the data-access layer, runs one statement and prints the rows as
// JSON lines: one object per row, columns by name in result order, NULL as null.

#include "archive/ArchiveError.h"
#include "archive/CommandLine.h"
#include "archive/Connection.h"
#include "archive/ConnectionString.h"
#include "archive/DataSet.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Writes the bytes as a JSON string, escaping the quote, the backslash and every byte below 0x20;
// bytes from 0x20 up, multi-byte UTF-8 sequences included, are copied unchanged.
void appendJsonString(std::string& out, const QByteArray& utf8)
{
    out += '"';
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}

// Maps a cell to JSON: SQL NULL first, whatever its type, then integers as bare numbers, doubles
// in their shortest round-trip form and byte arrays as base64 text. Every other type, unsigned
// integers and booleans among them, goes out as the quoted text QVariant gives.
void appendJsonValue(std::string& out, const QVariant& value)
{
    if (value.isNull()) {
        out += "null";
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        out += std::to_string(value.toLongLong());
        return;
    case QMetaType::Double: {
        const double v = value.toDouble();
        // JSON has no NaN or infinity, so those values print as null.
        out += std::isfinite(v)
                   ? QByteArray::number(v, 'g', QLocale::FloatingPointShortest).toStdString()
                   : "null";
        return;
    }
    case QMetaType::QByteArray:
        appendJsonString(out, value.toByteArray().toBase64());
        return;
    default:
        appendJsonString(out, value.toString().toUtf8());
    }
}

// The reading helper lives in the program folder; in a build tree that is ../program.
QString findHelper()
{
    const QString dir = QCoreApplication::applicationDirPath();
    // The program folder is tried before the build-tree sibling, and the first executable found is
    // returned with links resolved.
    for (const QString& candidate : {dir + QStringLiteral("/kavresh-jet-reader"),
                                     dir + QStringLiteral("/../program/kavresh-jet-reader")})
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).canonicalFilePath();
    // When neither is executable, the program-folder path is returned without a check.
    return dir + QStringLiteral("/kavresh-jet-reader");
}

// With KAVRESH_QUERY_PEAK_MEMORY set, the process's peak resident memory once the archive is
// loaded (or refused) goes to standard error: the damaged-file runs check it.
void reportPeakMemory()
{
    if (qEnvironmentVariableIsEmpty("KAVRESH_QUERY_PEAK_MEMORY"))
        return;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    // VmHWM is the resident high-water mark. mid(6) drops the label and simplified() trims the
    // padding, so "VmHWM:   123456 kB" prints as "123456 kB".
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            std::fprintf(stderr, "kavresh-query: peak memory %s\n",
                         line.mid(6).simplified().constData());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    archive::describeProgram(
        parser, QStringLiteral("kavresh-query"),
        QStringLiteral("Runs one statement over an archive through the reader's data layer and "
                       "prints the rows as JSON lines: one object per row, columns by name in "
                       "result order, NULL as null."));
    parser.addPositionalArgument(QStringLiteral("archive"),
                                 QStringLiteral("The archive (.mdb file) to read."));
    parser.addPositionalArgument(QStringLiteral("statement"),
                                 QStringLiteral("The statement, e.g. \"Select Id From Kavresh\"."));
    // A statement may start with a dash; after the archive, nothing is an option.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.process(app);
    const QStringList positional = parser.positionalArguments();
    // Anything but exactly an archive and a statement prints the help and exits with 2, the same
    // number as the helper's usage code.
    if (positional.size() != 2) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }
    try {
        archive::Connection connection;
        connection.setHelperPath(findHelper());
        connection.SetConnectionString(archive::jetConnectionString(positional[0]));
        try {
            connection.SetConnected(true);
        } catch (const archive::ArchiveError&) {
            reportPeakMemory();
            // The refusal is rethrown so the outer handler prints its message and exits with 1.
            throw;
        }
        reportPeakMemory();

        archive::DataSet result(connection);
        result.SetCommandText(positional[1]);
        result.Open();
        const QStringList names = result.fieldNames();
        // Column names are escaped once here, not for every row.
        std::vector<std::string> keys;
        for (const QString& name : names) {
            std::string key;
            appendJsonString(key, name.toUtf8());
            keys.push_back(key);
        }
        std::string line;
        for (int row = 0; row < result.RecordCount(); ++row) {
            // One string is refilled for each row, and each row is written with a single fwrite.
            line.assign(1, '{');
            // Columns come out in result order and their keys are written as they are, so
            // duplicate column names give duplicate keys in one object.
            for (int c = 0; c < int(names.size()); ++c) {
                if (c > 0)
                    line += ',';
                line += keys[std::size_t(c)];
                line += ':';
                appendJsonValue(line, result.value(row, c));
            }
            line += "}\n";
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
        // Write errors surface only at the final flush, where they turn into exit code 1 with no
        // message.
        if (std::fflush(stdout) != 0)
            return 1;
    } catch (const archive::ArchiveError& e) {
        // Any ArchiveError, from connecting or from running the statement, ends with its message
        // on standard error and exit code 1.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

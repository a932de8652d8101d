// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A reading helper for tests that sends the real helper's stream for a file but holds its long
// texts back: every row comes at once, the texts only after some shell commands.

#include "archive/stream/StreamDecoder.h"

#include <QFile>
#include <QProcess>
#include <QString>

namespace testsupport {

// Notes where the helper's stream has given every row; the long texts come after.
class RowsEnd final : public archive::reader::StreamSink
{
public:
    void beginTable(const QByteArray&, const std::vector<archive::reader::ColumnInfo>&) override {}
    void row(const std::vector<archive::reader::Cell>&) override {}
    void endTable(std::uint64_t) override {}
    void leftOut(const QByteArray&, const QByteArray&, bool) override {}
    void beginLaterValues(std::uint64_t count) override { later = count; }
    void laterValue(const archive::reader::Cell&) override {}
    std::uint64_t later = 0;
    bool reached() const { return later > 0; }
};

// Writes such a helper into `folder` and answers its path (empty when the real helper gives no
// long texts for `file`): the stream up to the long texts, then `then` (shell commands: a
// pause, an error and an exit...), then the texts.
inline QString slowReader(const QString& folder, const QString& file, const QByteArray& then)
{
    QProcess real;
    real.start(QStringLiteral(KAVRESH_JET_READER), {file, QStringLiteral("Kavresh")});
    real.waitForFinished(60000);
    const QByteArray stream = real.readAllStandardOutput();
    RowsEnd rowsEnd;
    archive::reader::StreamDecoder decoder(rowsEnd);
    qsizetype split = 0;
    while (split < stream.size() && !rowsEnd.reached())
        decoder.feed(stream.constData() + split++, 1);
    if (!rowsEnd.reached())
        return QString();
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const QString rows = folder + QStringLiteral("/rows.bin");
    const QString later = folder + QStringLiteral("/later.bin");
    const QString helper = folder + QStringLiteral("/slow-reader");
    if (!write(rows, stream.left(split)) || !write(later, stream.mid(split)) ||
        !write(helper, "#!/bin/sh\ncat '" + rows.toUtf8() + "'\n" + then + "\ncat '" +
                           later.toUtf8() + "'\n"))
        return QString();
    QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return helper;
}

} // namespace testsupport

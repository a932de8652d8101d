// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Shared by the archive tests: where things are, and archives written for a test.

#include "ArticleRows.h"
#include "archive/Connection.h"
#include "archive/ConnectionString.h"
#include "tools/ArchiveWriter.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <vector>

namespace testsupport {

inline QString fixture(const QString& name)
{
    return QStringLiteral(KAVRESH_SHARED_DIR "/fixtures/jet/") + name;
}

inline void connect(archive::Connection& connection, const QString& file)
{
    connection.setHelperPath(QStringLiteral(KAVRESH_JET_READER));
    connection.SetConnectionString(archive::jetConnectionString(file));
    connection.SetConnected(true);
}

// The archive tests' rows: title and text always present, pages spread over 1 to 50.
inline tools::ArticleRow article(int id, std::optional<int> no1, const QString& title,
                                 std::optional<QString> author, const QString& text)
{
    return article(id, no1, std::optional<QString>(title), std::move(author),
                   std::optional<QString>(text), QString::number(id % 50 + 1));
}

// Persian text of at least `bytes` UTF-8 bytes, cut to exactly that many characters' worth.
inline QString corpusText(qsizetype characters)
{
    QString text;
    const QDir dir(QStringLiteral(KAVRESH_SHARED_DIR "/corpus/classical"));
    const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    while (text.size() < characters && !files.isEmpty()) {
        for (const QString& name : files) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(f.readAll());
            if (text.size() >= characters)
                break;
        }
    }
    return text.left(characters);
}

} // namespace testsupport

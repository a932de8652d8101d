#pragma once

// Shared by the archive tests: where things are, and archives written for a test.

#include "archive/Connection.h"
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

inline QString connectionString(const QString& file)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security "
                          "Info=False;")
        .arg(file);
}

inline void connect(archive::Connection& connection, const QString& file)
{
    connection.setHelperPath(QStringLiteral(KAVRESH_JET_READER));
    connection.SetConnectionString(connectionString(file));
    connection.SetConnected(true);
}

inline tools::ArticleRow article(int id, std::optional<int> no1, const QString& title,
                                 std::optional<QString> author, const QString& text)
{
    tools::ArticleRow row;
    row.id = id;
    row.no1 = no1;
    row.titrAsli = title;
    row.authr = std::move(author);
    row.matn = text;
    row.page = QString::number(id % 50 + 1);
    row.season = QStringLiteral("بهار");
    return row;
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

// SPDX-License-Identifier: GPL-3.0-or-later

#include "LargeArchive.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <stdexcept>

namespace bench {

// Reads the corpus files in name order, then cuts every article's text and title from random spots
// in the joined text, with a fixed seed, so each call yields the same rows.
std::vector<tools::ArticleRow> largeArchiveRows(qint64* textBytes, qint64 targetBytes)
{
    QString corpus;
    QStringList authors;
    const QDir dir(QStringLiteral(KAVRESH_SHARED_DIR "/corpus/classical"));
    for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
        if (lines.size() > 3) {
            authors << lines[1].left(50);
            corpus += lines.mid(3).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        }
    }
    if (corpus.isEmpty())
        throw std::runtime_error("no corpus in " KAVRESH_SHARED_DIR "/corpus/classical");
    authors.removeDuplicates();
    QRandomGenerator random(20240601);
    const int articles = kIssues * kArticlesPerIssue;
    // Target bytes per article turned into characters by the corpus's character-to-byte ratio. For
    // example, 100,000,000 / 20,000 = 5000 bytes, and a corpus of 1,000,000 characters in
    // 1,900,000 bytes gives 5000 * 1,000,000 / 1,900,000 = 2631 characters.
    const qint64 averageChars = targetBytes / articles * corpus.size() / corpus.toUtf8().size();
    std::vector<tools::ArticleRow> rows;
    rows.reserve(std::size_t(articles));
    qint64 bytes = 0;
    for (int i = 0; i < articles; ++i) {
        // Length falls in [avg/2, 1.5 avg), capped so the start bound below stays positive.
        const qsizetype length =
            std::min(qsizetype(averageChars / 2 + random.bounded(averageChars)), corpus.size() - 2);
        qsizetype start = random.bounded(corpus.size() - length - 1);
        // Keeps a slice from starting inside a surrogate pair or on a byte-order mark.
        while (corpus.at(start).isLowSurrogate() || corpus.at(start) == QChar(0xFEFF))
            ++start;
        tools::ArticleRow row;
        row.id = i + 1;
        row.no1 = i / kArticlesPerIssue + 1;
        row.titrAsli = corpus.mid(random.bounded(corpus.size() - 100), 60).simplified().left(100);
        row.authr = authors.at(random.bounded(authors.size()));
        row.matn = corpus.mid(start, length);
        row.page = QString::number(i % kArticlesPerIssue + 1);
        row.season = QStringLiteral("بهار");
        bytes +=
            row.matn->toUtf8().size() + row.titrAsli->toUtf8().size() + row.authr->toUtf8().size();
        rows.push_back(std::move(row));
    }
    if (textBytes)
        *textBytes = bytes;
    return rows;
}

qint64 ensureLargeArchive(const QString& file, qint64 targetBytes)
{
    QFile noted(file + QStringLiteral(".text-bytes"));
    // The archive is reused only when it exists and its noted size parses; otherwise it is written
    // again and the size noted after the write.
    if (QFile::exists(file) && noted.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const qint64 bytes = noted.readAll().trimmed().toLongLong(&ok);
        if (ok)
            return bytes;
    }
    qint64 bytes = 0;
    tools::writeArchive(file, largeArchiveRows(&bytes, targetBytes));
    if (noted.open(QIODevice::WriteOnly | QIODevice::Truncate))
        noted.write(QByteArray::number(bytes));
    return bytes;
}

} // namespace bench

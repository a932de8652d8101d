// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tools/ArchiveWriter.h"

#include <QString>
#include <vector>

namespace bench {

// The large benchmark archive: 500 issues of 40 articles, about 100 MB of Persian text cut
// from the shared corpus, the same every run. The largest one holds about 1 GB: the article
// key is a 16-bit number and a Jet file stops at 2 GB, so its articles are ten times longer.
inline constexpr int kIssues = 500;
inline constexpr int kArticlesPerIssue = 40;
inline constexpr qint64 kTextBytes = 100'000'000;
inline constexpr qint64 kGigabyteTextBytes = 1'000'000'000;

// The rows; textBytes receives the UTF-8 size of all title, author and text values.
std::vector<tools::ArticleRow> largeArchiveRows(qint64* textBytes = nullptr,
                                                qint64 targetBytes = kTextBytes);

// Writes the archive of about targetBytes of text to `file`, unless an earlier run left it
// there (with its size noted beside it); returns the UTF-8 size of its texts.
qint64 ensureLargeArchive(const QString& file, qint64 targetBytes);

// The file name an archive of about `targetBytes` of text is kept under (--keep DIR): one
// name per size, so that a kept archive is never taken for one of another size.
inline QString largeArchiveName(qint64 targetBytes)
{
    if (targetBytes == kTextBytes)
        return QStringLiteral("Kavresh.mdb");
    if (targetBytes % 1'000'000'000 == 0)
        return QStringLiteral("Kavresh-%1GB.mdb").arg(targetBytes / 1'000'000'000);
    return QStringLiteral("Kavresh-%1MB.mdb").arg(targetBytes / 1'000'000);
}

} // namespace bench

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Writes the periodical's archive: a Jet 4 (.mdb) file holding the one table Kavresh.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tools {

// One article as it goes into the table. std::nullopt stores NULL.
struct ArticleRow
{
    std::optional<int> id, no1;
    std::optional<QString> authr, titrAsli, matn, page, season;
    QString source; // file the row came from, for messages (may be empty)
};

// Validates every row first (throws std::runtime_error naming the source and the problem),
// then writes to a temporary file beside `path` and renames it into place: no partial output.
void writeArchive(const QString& path, const std::vector<ArticleRow>& rows);

// Reads one article source file (see docs/archive-sources.md); throws naming the file and the
// problem.
ArticleRow readArticleSource(const QString& file);

// Files and folders (folders are scanned recursively for *.txt, sorted by path).
std::vector<ArticleRow> readArticleSources(const QStringList& paths);

} // namespace tools

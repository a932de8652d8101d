#pragma once

#include "tools/ArchiveWriter.h"

#include <QString>

#include <vector>

namespace bench {

// The large benchmark archive: 500 issues of 40 articles, about 100 MB of Persian text cut
// from the shared corpus, the same every run.
inline constexpr int kIssues = 500;
inline constexpr int kArticlesPerIssue = 40;
inline constexpr qint64 kTextBytes = 100'000'000;

// The rows; textBytes receives the UTF-8 size of all title, author and text values.
std::vector<tools::ArticleRow> largeArchiveRows(qint64* textBytes = nullptr);

} // namespace bench

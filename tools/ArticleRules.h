// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the archive table accepts: the checks shared by the source reader and the writer.

#include "ArchiveWriter.h"
#include "archive/KavreshColumns.h"

namespace tools {

// Widths of the table's text columns, in UTF-16 code units.
inline constexpr int AuthrWidth = archive::kavreshColumnWidth("Authr");
inline constexpr int TitrAsliWidth = archive::kavreshColumnWidth("Titr_Asli");
inline constexpr int PageWidth = archive::kavreshColumnWidth("Page");
inline constexpr int SeasonWidth = archive::kavreshColumnWidth("Season");
// A memo's length is stored in 24 bits of bytes.
inline constexpr int MatnMaxUnits = 0xFFFFFF / 2;

// How messages name a row: its source file, or its place in the list when it has none.
QString rowLabel(const ArticleRow& row, size_t index);

// Throws std::runtime_error("<label>: <problem>") when the row cannot be stored as given.
void checkArticle(const ArticleRow& row, const QString& label);

[[noreturn]] void refuse(const QString& label, const QString& problem);

} // namespace tools

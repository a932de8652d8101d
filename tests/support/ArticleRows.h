// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tools/ArchiveWriter.h"

#include <QString>
#include <optional>

namespace testsupport {

// One row of the archive table as the tests write it; std::nullopt is stored as NULL.
tools::ArticleRow article(int id, std::optional<int> no1, std::optional<QString> title,
                          std::optional<QString> author,
                          std::optional<QString> text = QStringLiteral("متن"),
                          std::optional<QString> page = QStringLiteral("1"),
                          std::optional<QString> season = QStringLiteral("بهار"));

} // namespace testsupport

// SPDX-License-Identifier: GPL-3.0-or-later

#include "ArticleRows.h"

namespace testsupport {

// Puts each argument onto its ArticleRow field, moving the optionals, so a std::nullopt argument
// leaves that field empty.
tools::ArticleRow article(int id, std::optional<int> no1, std::optional<QString> title,
                          std::optional<QString> author, std::optional<QString> text,
                          std::optional<QString> page, std::optional<QString> season)
{
    tools::ArticleRow row;
    row.id = id;
    row.no1 = no1;
    row.titrAsli = std::move(title);
    row.authr = std::move(author);
    row.matn = std::move(text);
    row.page = std::move(page);
    row.season = std::move(season);
    return row;
}

} // namespace testsupport

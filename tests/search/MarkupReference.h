// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The find's matching rules stated over markup text: the oracle that the page's find (which
// marks text nodes in the page) is checked against, on the markup the page gives back.

#include <QString>

namespace reference {

// Wraps every occurrence of pSearchClause in the text of markup in a highlight mark holding the
// occurrence's own characters. Matching compares search::compareForm of each unit, runs left
// to right without overlaps and never searches inserted text. Only text the reader sees is
// searched: tags, attributes, comments and the content of search::kNoPageTextElements are left
// alone, a match never spans a tag, and an entity such as "&amp;" is matched only as a whole.
// An empty pSearchClause matches nothing. When replaced is given it receives the marks made.
QString highlightMarkup(const QString& markup, const QString& pSearchClause,
                        int* replaced = nullptr);

} // namespace reference

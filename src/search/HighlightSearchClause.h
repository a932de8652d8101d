// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QJsonObject>
#include <QString>

namespace viewer {
class PageBrowser;
}

namespace search {

// Marks every occurrence of pSearchClause in the text of the page element "MainBody" and
// answers the number of marks this call made; spans already in the page, the article's own
// or an earlier find's, are not counted. Each mark is a span of class kHighlightClass around
// the occurrence's own characters, and the markup read back is what marking the markup text
// would give: matching ignores letter case and the forms of one letter (compareForm), runs
// left to right without overlaps, never spans a tag, takes an entity such as "&amp;" only
// whole, and passes over tags, attributes, comments and kNoPageTextElements. An empty term
// marks nothing. Without "MainBody" the answer is 0. When something was marked, the first
// mark is scrolled into view. Marks inside an element written with setInnerHtml go when the
// same markup is written there again.
int HighligthSearchClause(viewer::PageBrowser& browser, const QString& pSearchClause);

// What HighligthSearchClause runs on the element: the marking script, a function expression of
// (e, a, K) with e the element and K the page support object, and its arguments `a` for a term.
const QString& findMarksFunction();
QJsonObject findMarksArguments(const QString& term);

} // namespace search

#pragma once

#include <QString>

namespace viewer {
class PageBrowser;
}

namespace search {

// Marks every occurrence of pSearchClause in the page element "MainBody" (see highlightMarkup)
// and answers the number of marks this call made; spans already in the markup, the article's
// own or an earlier find's, are not counted. Without "MainBody" the answer is 0 and the page is
// left alone. The markup is written back
// even when nothing was marked; when something was, the first mark is scrolled into view.
int HighligthSearchClause(viewer::PageBrowser& browser, const QString& pSearchClause);

} // namespace search

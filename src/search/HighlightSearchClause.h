#pragma once

#include <QString>

namespace viewer {
class PageBrowser;
}

namespace search {

// Marks every occurrence of pSearchClause in the page element "MainBody" (see highlightMarkup)
// and answers the number of "</span>" in the markup written, marks found there before included.
// Without "MainBody" the answer is 0 and the page is left alone. The markup is written back
// even when nothing was marked; when something was, the first mark is scrolled into view.
int HighligthSearchClause(viewer::PageBrowser& browser, const QString& pSearchClause);

} // namespace search

#include "search/HighlightSearchClause.h"

#include "search/FindText.h"
#include "viewer/PageBrowser.h"

namespace search {

int HighligthSearchClause(viewer::PageBrowser& browser, const QString& pSearchClause)
{
    const QString mainBody = QStringLiteral("MainBody");
    const std::optional<QString> markup = browser.innerHtml(mainBody);
    if (!markup)
        return 0;
    int marks = 0;
    const QString written = highlightMarkup(*markup, pSearchClause, &marks);
    browser.setInnerHtml(mainBody, written);
    if (marks > 0)
        browser.scrollToFirst(QStringLiteral(".styleSearchSelected1"));
    return marks;
}

} // namespace search

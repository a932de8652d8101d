// SPDX-License-Identifier: GPL-3.0-or-later

#include "viewer/ChangeHtmlElement.h"

#include "viewer/PageBrowser.h"

namespace viewer {

void ChangeHtmlElement(PageBrowser& browser, const QString& ElementID, const QString& pText,
                       bool IsHTML)
{
    // setInnerHtml parses the string as markup; setInnerText stores it literally. The bool each
    // returns, false for a missing element, is dropped.
    if (IsHTML)
        browser.setInnerHtml(ElementID, pText);
    else
        browser.setInnerText(ElementID, pText);
}

} // namespace viewer

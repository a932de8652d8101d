// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace viewer {

class PageBrowser;

// Replaces the content of one page element: as markup when IsHTML is set, as literal text
// otherwise. An element the page lacks is skipped silently.
void ChangeHtmlElement(PageBrowser& browser, const QString& ElementID, const QString& pText,
                       bool IsHTML);

} // namespace viewer

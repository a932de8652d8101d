// SPDX-License-Identifier: GPL-3.0-or-later

#include "viewer/ReadingFont.h"

#include "viewer/ConvertError.h"
#include "viewer/PageBrowser.h"
#include "viewer/StrToInt.h"

namespace viewer {

namespace {
const QString mainBody = QStringLiteral("MainBody");
}

void RefreshRicheditFont(PageBrowser& browser, const ReadingFont& font)
{
    int size = 0;
    try {
        size = StrToInt(font.sizeText);
    } catch (const ConvertError&) {
        // The family takes effect all the same; only then does the size text fail.
        if (browser.setStyleFontFamily(mainBody, font.family))
            throw;
        return;
    }
    // One page call: the page lays the article out once, in its final font.
    browser.setStyleFont(mainBody, font.family, size, font.bold, font.italic, font.underline,
                         font.strikeOut);
}

} // namespace viewer

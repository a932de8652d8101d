#include "viewer/ReadingFont.h"

#include "viewer/PageBrowser.h"
#include "viewer/StrToInt.h"

namespace viewer {

namespace {
const QString mainBody = QStringLiteral("MainBody");
}

void RefreshRicheditFont(PageBrowser& browser, const ReadingFont& font)
{
    if (!browser.setStyleFontFamily(mainBody, font.family))
        return;
    browser.setStyleFontSize(mainBody, StrToInt(font.sizeText));
    browser.setStyleTextFlags(mainBody, font.bold, font.italic, font.underline, font.strikeOut);
}

} // namespace viewer

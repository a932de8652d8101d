// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace viewer {

class PageBrowser;

// The reader's choice on the font group: the family as listed (empty when none is chosen),
// the size box's text, and the four style buttons' down states.
struct ReadingFont
{
    QString family;
    QString sizeText;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

// Applies the reading font to "MainBody": the family first (an empty one clears the inline
// family so the template's own face shows), then the size in points, then the styles. A size
// text that is not an integer raises ConvertError after the family took effect. Without a
// "MainBody" nothing happens.
void RefreshRicheditFont(PageBrowser& browser, const ReadingFont& font);

} // namespace viewer

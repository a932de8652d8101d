// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace app {

// The design's face "B Koodak" is not free; it falls back to good installed Persian faces, so
// text never shows as boxes.
void installFontSubstitutions();

} // namespace app

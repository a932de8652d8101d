// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace viewer {

// The stored text of an article as the markup written into the page: every carriage return
// becomes "<br>", then every "<br><br>" becomes "<br>" (each one left-to-right pass that does
// not rescan what it inserted). Nothing is escaped, so markup stored in the text takes effect;
// line feeds stay.
QString articleTextToMarkup(const QString& text);

} // namespace viewer

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace archive {

// The reading helper says in English what it found wrong with a file (it runs without the
// program's translations); the reader shows it in its own language. Each of the helper's
// phrasings is a pattern here: the names it quotes and its numbers are taken over as they
// stand, and the phrases within it (a row, a column, a page) are put in the reader's language
// in turn. A text that fits no pattern is shown as the helper wrote it.
QString readerText(const QString& helperText);

} // namespace archive

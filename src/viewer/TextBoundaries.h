// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessible>
#include <QString>

namespace viewer {

// A piece of a text between two offsets, as assistive technology asks for it: the character,
// word, sentence or line at, before or after an offset. The toolkit's own answers loop for
// good at some offsets (a word asked for at the end of a text); these take a bounded number of
// steps for any offset and boundary. An offset of -1 stands for the end of the text; an offset
// outside the text, or a piece beyond either end, answers the empty piece at -1.
struct TextPiece
{
    int start = -1;
    int end = -1;
};

enum class TextSide { Before, At, After };

TextPiece textPiece(const QString& text, int offset, QAccessible::TextBoundaryType boundary,
                    TextSide side);

// The text of a piece, with its offsets written to `start` and `end`: the shape of the
// accessible text interface's textAtOffset and its siblings.
QString textOfPiece(const QString& text, int offset, QAccessible::TextBoundaryType boundary,
                    TextSide side, int* start, int* end);

} // namespace viewer

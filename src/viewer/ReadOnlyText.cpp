// SPDX-License-Identifier: GPL-3.0-or-later

#include "viewer/ReadOnlyText.h"

#include "viewer/TextBoundaries.h"

namespace viewer {

// The first letter decides: Arabic script gives "fa", any other script an empty answer; a text
// with no letter counts as "fa".
QString textLanguage(const QString& text)
{
    for (const QChar c : text)
        if (c.isLetter())
            return c.script() == QChar::Script_Arabic ? QStringLiteral("fa") : QString();
    return QStringLiteral("fa");
}

QString wholeTextAttributes(const QString& text, int offset, int caret, int* startOffset,
                            int* endOffset)
{
    const int length = int(text.size());
    // -2 stands for the caret and -1 for the text's end, as the accessible text interface uses
    // them.
    if (offset == -2)
        offset = caret;
    if (offset == -1)
        offset = length;
    // An offset out of range gets no run, and both offsets are -1.
    if (offset < 0 || offset > length) {
        *startOffset = *endOffset = -1;
        return {};
    }
    *startOffset = 0;
    *endOffset = length;
    // The whole text is one run, e.g. a Persian text gives "language:fa;" from 0 to its length.
    const QString language = textLanguage(text);
    return language.isEmpty() ? QString() : QStringLiteral("language:") + language + u';';
}

// Nothing can be selected, so every selection is the empty range at 0.
void ReadOnlyText::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
}

QString ReadOnlyText::text(int startOffset, int endOffset) const
{
    const QString all = readText();
    // A negative end means the text's end; the start is clamped to the end, so text(7, 9) of five
    // characters is empty.
    const int end = endOffset < 0 ? int(all.size()) : qMin(endOffset, int(all.size()));
    const int start = qBound(0, startOffset, end);
    return all.mid(start, end - start);
}

QString ReadOnlyText::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary,
                                       int* startOffset, int* endOffset) const
{
    // -2 asks about the caret's place; textOfPiece does the boundary work.
    return textOfPiece(readText(), offset == -2 ? cursorPosition() : offset, boundary,
                       TextSide::Before, startOffset, endOffset);
}

QString ReadOnlyText::textAtOffset(int offset, QAccessible::TextBoundaryType boundary,
                                   int* startOffset, int* endOffset) const
{
    return textOfPiece(readText(), offset == -2 ? cursorPosition() : offset, boundary, TextSide::At,
                       startOffset, endOffset);
}

QString ReadOnlyText::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary,
                                      int* startOffset, int* endOffset) const
{
    return textOfPiece(readText(), offset == -2 ? cursorPosition() : offset, boundary,
                       TextSide::After, startOffset, endOffset);
}

QString ReadOnlyText::attributes(int offset, int* startOffset, int* endOffset) const
{
    return wholeTextAttributes(readText(), offset, cursorPosition(), startOffset, endOffset);
}

} // namespace viewer

// SPDX-License-Identifier: GPL-3.0-or-later

#include "viewer/TextBoundaries.h"

#include <QTextBoundaryFinder>

namespace viewer {

namespace {

// The line runs from just past the newline before `offset` to just past the next newline, and it
// keeps that newline; in "ab\ncd", offset 1 gives {0,3} and offset 4 gives {3,5}.
TextPiece line(const QString& text, int offset)
{
    const int length = int(text.size());
    const int start = offset == 0 ? 0 : int(text.lastIndexOf(u'\n', offset - 1)) + 1;
    // At the end offset there is nothing left to search, so the line runs to the text's end; in
    // "ab\n", offset 3 gives the empty {3,3}.
    const int newline = offset == length ? -1 : int(text.indexOf(u'\n', offset));
    return {start, newline < 0 ? length : newline + 1};
}

// The piece of the finder's kind that holds `offset`, which lies inside the text: from the
// boundary at or before it to the next one.
TextPiece item(const QString& text, int offset, QTextBoundaryFinder::BoundaryType type)
{
    QTextBoundaryFinder finder(type, text);
    finder.setPosition(offset);
    // toPreviousBoundary gives -1 when there is no boundary before the offset, and that start is
    // then clamped to 0.
    const int start = finder.isAtBoundary() ? offset : int(finder.toPreviousBoundary());
    finder.setPosition(start < 0 ? 0 : start);
    const int end = int(finder.toNextBoundary());
    // When no boundary follows, the piece runs to the end of the text.
    return {start < 0 ? 0 : start, end < 0 ? int(text.size()) : end};
}

TextPiece at(const QString& text, int offset, QAccessible::TextBoundaryType boundary)
{
    const int length = int(text.size());
    switch (boundary) {
    case QAccessible::NoBoundary:
        return {0, length};
    case QAccessible::LineBoundary:
        return line(text, offset);
    case QAccessible::CharBoundary:
        // No character or word follows the end offset, so the empty piece there is answered
        // without asking the finder.
        return offset == length ? TextPiece{length, length}
                                : item(text, offset, QTextBoundaryFinder::Grapheme);
    case QAccessible::WordBoundary:
        return offset == length ? TextPiece{length, length}
                                : item(text, offset, QTextBoundaryFinder::Word);
    case QAccessible::SentenceBoundary:
    // Paragraphs are answered as sentences.
    case QAccessible::ParagraphBoundary:
        return offset == length ? TextPiece{length, length}
                                : item(text, offset, QTextBoundaryFinder::Sentence);
    }
    return {};
}

} // namespace

TextPiece textPiece(const QString& text, int offset, QAccessible::TextBoundaryType boundary,
                    TextSide side)
{
    const int length = int(text.size());
    // Here -1 stands for the end of the text, so the end offset and -1 give the same piece.
    if (offset == -1)
        offset = length;
    if (offset < 0 || offset > length)
        return {};
    const TextPiece here = at(text, offset, boundary);
    switch (side) {
    case TextSide::At:
        return here;
    case TextSide::Before:
        // The piece before is the piece that holds the character just before this one's start.
        // There is none at the start of the text, and none for NoBoundary, whose piece is already
        // the whole text.
        return here.start > 0 && boundary != QAccessible::NoBoundary
                   ? at(text, here.start - 1, boundary)
                   : TextPiece{};
    case TextSide::After:
        // The piece after starts where this one ends, and it is asked for only when that point
        // lies inside the text and past the offset.
        return here.end < length && here.end > offset && boundary != QAccessible::NoBoundary
                   ? at(text, here.end, boundary)
                   : TextPiece{};
    }
    return {};
}

QString textOfPiece(const QString& text, int offset, QAccessible::TextBoundaryType boundary,
                    TextSide side, int* start, int* end)
{
    const TextPiece piece = textPiece(text, offset, boundary, side);
    *start = piece.start;
    *end = piece.end;
    // A start of -1 marks the empty piece, so a null string comes back with both offsets at -1.
    return piece.start < 0 ? QString() : text.mid(piece.start, piece.end - piece.start);
}

} // namespace viewer

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessible>
#include <QString>

namespace viewer {

// The accessible text interface of an object whose text is read, never edited or selected:
// the pieces by boundary (viewer/TextBoundaries.h), one attribute run over the whole text
// telling its language, no geometry. A subclass gives the text and, if it has one, the caret.
class ReadOnlyText : public QAccessibleTextInterface
{
public:
    void selection(int, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override { return int(readText().size()); }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override;
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

protected:
    virtual QString readText() const = 0;
};

// The language a text is told in: Persian when its first letter is of the Arabic script (or
// it has none), nothing otherwise.
QString textLanguage(const QString& text);

// One attribute run over the whole of `text`, telling its language, as the text interface's
// attributes() answers; -1 at an offset outside the text (-2: the caret, at `caret`).
QString wholeTextAttributes(const QString& text, int offset, int caret, int* startOffset,
                            int* endOffset);

} // namespace viewer

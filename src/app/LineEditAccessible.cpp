// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/LineEditAccessible.h"

#include "viewer/ReadOnlyText.h"
#include "viewer/TextBoundaries.h"

#include <QAccessibleWidget>
#include <QLineEdit>

namespace app {

namespace {

// Every answer is read from the line edit at the time of asking and nothing is cached, so edits
// made by typing and edits made through this interface are seen at once.
class LineEditAccessible final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface
{
public:
    explicit LineEditAccessible(QLineEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText)
    {
    }

    // Each interface is handed out as this object cast to that base, so the pointer carries the
    // right offset under the multiple inheritance.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The value is what the field shows, so a password field reports its mask characters.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return shown();
        return QAccessibleWidget::text(t);
    }

    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        // A value set on a read-only field is dropped without a word.
        if (!edit()->isReadOnly())
            edit()->setText(text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = edit()->isReadOnly();
        s.editable = !s.readOnly;
        // Any echo mode other than Normal counts, NoEcho and PasswordEchoOnEdit included.
        s.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
        s.selectableText = true;
        if (edit()->hasSelectedText())
            s.selected = true;
        return s;
    }

    // Text
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        // There is one selection at most, at index 0; for "abc" selected from offset 2 the answer
        // is 2 to 5, and 0 to 0 when nothing is selected.
        if (index == 0 && edit()->hasSelectedText()) {
            *start = edit()->selectionStart();
            *end = *start + int(edit()->selectedText().size());
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            edit()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index != 0)
            return;
        const int length = characterCount();
        // Both ends are clamped to the text; an end before the start gives a negative length,
        // which selects backwards from the start.
        start = qBound(0, start, length);
        end = qBound(0, end, length);
        edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        const QString all = shown();
        // An end of -1, or one past the text, means the text's end; for "hello", (1, -1) gives
        // "ello".
        if (end < 0 || end > all.size())
            end = int(all.size());
        start = qBound(0, start, end);
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(edit()->text().size()); }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                             int* end) const override
    {
        return piece(offset, boundary, viewer::TextSide::Before, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                         int* end) const override
    {
        return piece(offset, boundary, viewer::TextSide::At, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                            int* end) const override
    {
        return piece(offset, boundary, viewer::TextSide::After, start, end);
    }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = edit()->mapFromGlobal(point);
        // A point outside the field answers -1.
        return edit()->rect().contains(local) ? edit()->cursorPositionAt(local) : -1;
    }
    // Moving the cursor to the substring's end makes the line edit scroll that end into view.
    void scrollToSubstring(int, int end) override { edit()->setCursorPosition(end); }
    QString attributes(int offset, int* start, int* end) const override
    {
        // One run over the whole text (an empty text has one at its end).
        return viewer::wholeTextAttributes(edit()->text(), offset, cursorPosition(), start, end);
    }

    // Editable text: edits as typing would make them, none in a read-only field.
    void deleteText(int start, int end) override { replaceText(start, end, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override
    {
        if (edit()->isReadOnly())
            return;
        QString all = edit()->text();
        // The end is clamped to no less than the start, so a reversed range inserts at the start;
        // for "abcd", (1, 3, "X") gives "aXd" with the cursor at 2, just after the inserted text.
        start = qBound(0, start, int(all.size()));
        end = qBound(start, end, int(all.size()));
        all.replace(start, end - start, text);
        edit()->setText(all);
        edit()->setCursorPosition(start + int(text.size()));
    }

private:
    // The widget is always the QLineEdit given to the constructor.
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }

    // What the field shows: a password field never tells its letters.
    QString shown() const
    {
        return edit()->echoMode() == QLineEdit::Normal ? edit()->text() : edit()->displayText();
    }

    QString piece(int offset, QAccessible::TextBoundaryType boundary, viewer::TextSide side,
                  int* start, int* end) const
    {
        // An offset of -2 stands for the cursor position.
        if (offset == -2)
            offset = cursorPosition();
        // Boundaries are found in the shown text, so a password field's pieces come from its mask.
        return viewer::textOfPiece(shown(), offset, boundary, side, start, end);
    }
};

} // namespace

QAccessibleInterface* lineEditAccessible(QLineEdit* edit)
{
    // A new object on each call.
    return new LineEditAccessible(edit);
}

} // namespace app

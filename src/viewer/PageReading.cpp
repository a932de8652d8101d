// SPDX-License-Identifier: GPL-3.0-or-later

#include "viewer/PageReading.h"

#include "viewer/TextBoundaries.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QWidget>

namespace viewer {

// Parented to the widget, so it is deleted with the widget whose accessible interface tells this
// text.
PageReading::PageReading(QWidget* widget) : QObject(widget), widget_(widget) {}

void PageReading::setParts(const QStringList& parts)
{
    QString text;
    QList<int> starts;
    QString name;
    // Blank parts add nothing and get -1; the others are joined on lines of their own, e.g. "A",
    // "", "B\n", "C" give "A\nB\nC" with starts 0, -1, 2, 4.
    for (const QString& part : parts) {
        if (part.trimmed().isEmpty()) {
            starts.append(-1);
            continue;
        }
        if (!text.isEmpty() && !text.endsWith(u'\n'))
            text += u'\n';
        starts.append(int(text.size()));
        text += part;
        if (name.isEmpty())
            name = part.simplified();
    }
    starts_ = starts;
    const bool renamed = name != name_;
    name_ = name;
    // Rewriting the same text keeps the reader's place; any change sends the caret to 0.
    if (text != text_) {
        text_ = text;
        caret_ = 0;
    }
    if (!QAccessible::isActive())
        return;
    // Only a changed name raises an event here.
    if (renamed) {
        QAccessibleEvent event(widget_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

int PageReading::partStart(int index) const
{
    return index >= 0 && index < starts_.size() ? starts_.at(index) : -1;
}

void PageReading::setCaret(int offset)
{
    // Clamped, so 99 on a 10-character text gives 10.
    caret_ = qBound(0, offset, int(text_.size()));
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent event(widget_, caret_);
    QAccessible::updateAccessibility(&event);
}

int PageReading::lineStart(int offset) const
{
    // The line holding offset starts after the last newline before it: in "ab\ncd", offset 3 or 4
    // gives 3.
    return offset <= 0 ? 0 : int(text_.lastIndexOf(u'\n', offset - 1)) + 1;
}

int PageReading::lineEnd(int offset) const
{
    const int newline = int(text_.indexOf(u'\n', offset));
    return newline < 0 ? int(text_.size()) : newline;
}

bool PageReading::moveByKey(const QKeyEvent& key)
{
    const bool control = key.modifiers() & Qt::ControlModifier;
    const int length = int(text_.size());
    int to = caret_;
    switch (key.key()) {
    case Qt::Key_Down:
        // Empty lines between paragraphs are passed over, as a reader's eye does.
        for (int next = lineEnd(caret_) + 1; next <= length; next = lineEnd(next) + 1) {
            if (next == length)
                return true; // on the last line already
            if (lineEnd(next) > next) {
                to = next;
                break;
            }
        }
        break;
    case Qt::Key_Up:
        // Walks back line by line to the nearest earlier line with text; when there is none, the
        // caret stays put.
        for (int start = lineStart(caret_); start > 0;) {
            start = lineStart(start - 1);
            if (lineEnd(start) > start) {
                to = start;
                break;
            }
        }
        break;
    case Qt::Key_Home:
        to = control ? 0 : lineStart(caret_);
        break;
    case Qt::Key_End:
        // The text's end is the start of its last line, so that the line is read.
        to = control ? lineStart(text_.endsWith(u'\n') ? length - 1 : length) : lineEnd(caret_);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool onward = key.key() == Qt::Key_Left;
        const auto boundary = control ? QAccessible::WordBoundary : QAccessible::CharBoundary;
        const TextPiece piece =
            textPiece(text_, caret_, boundary, onward ? TextSide::After : TextSide::Before);
        // With no piece that way, the key is still taken and the caret stays.
        if (piece.start < 0)
            return true;
        to = piece.start;
        break;
    }
    default:
        return false;
    }
    // An unmoved caret sends no event.
    if (to != caret_)
        setCaret(to);
    return true;
}

QString PageReading::moveToMatch(int part, const QString& term, int index)
{
    const int start = partStart(part);
    if (start < 0 || term.isEmpty())
        return {};
    // Matches are searched for from the part's start, each one after the end of the last: "xx xx"
    // with "xx" and index 1 lands on 3; too few matches leave the caret on the last one found.
    int at = start;
    for (int i = 0; i <= index; ++i) {
        const int found = int(text_.indexOf(term, i == 0 ? at : at + term.size()));
        if (found < 0)
            break;
        at = found;
    }
    setCaret(at);
    return text_.mid(lineStart(at), lineEnd(at) - lineStart(at)).trimmed();
}

} // namespace viewer

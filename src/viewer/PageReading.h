// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QKeyEvent;
class QWidget;

namespace viewer {

// The page as assistive technology reads it: the text the page shows of a few elements, in
// their order, one part after the other on lines of their own, with a caret that the reading
// keys move and a screen reader follows line by line. The page's widget tells it through its
// accessible text interface (viewer/PageAccessible.h); this holds it and tells every change.
class PageReading final : public QObject
{
    Q_OBJECT
public:
    // `widget` is the object whose accessible interface tells this text.
    explicit PageReading(QWidget* widget);

    // The shown text of each element in order (empty: not on the page). The first part that
    // has text names the page. The caret stays where it was when the text is the same, else
    // goes to the start.
    void setParts(const QStringList& parts);

    const QString& name() const { return name_; }
    const QString& text() const { return text_; }
    // Where part `index` starts in text(), -1 when it has no text.
    int partStart(int index) const;
    int caret() const { return caret_; }

    // Moves the caret to `offset` (clamped to the text) and tells assistive technology.
    void setCaret(int offset);
    // Moves the caret as a reading key does (lines, characters, words, line and text ends);
    // answers false for any other key. The page lies right to left: Left moves on.
    bool moveByKey(const QKeyEvent& key);
    // Moves the caret to the `index`th match (from 0), a match being `term` found in part
    // `part` in its order; answers the line it stands on.
    QString moveToMatch(int part, const QString& term, int index);

private:
    int lineStart(int offset) const;
    int lineEnd(int offset) const;

    QWidget* widget_;
    QString name_;
    QString text_;
    QList<int> starts_;
    int caret_ = 0;
};

} // namespace viewer

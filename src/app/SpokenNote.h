// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QTimer>
#include <QWidget>

namespace app {

// Says a short note to a screen reader: a notification that shows for a few seconds, as the
// desktop's own notifications do, and that a screen reader speaks when it appears. Used where
// something changes that the toolkit tells no screen reader of: the mark the find moved to,
// an issue of the catalogue opened or closed. Only its accessible object is seen: on the
// screen it is one transparent pixel.
class SpokenNote final : public QWidget
{
    Q_OBJECT
public:
    explicit SpokenNote(QWidget* parent);

    // Shows `text` as a new note while assistive technology is attached; does nothing else.
    void say(const QString& text);
    const QString& text() const { return text_; }

private:
    QString text_;
    QTimer hide_;
};

} // namespace app

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLabel>

namespace app {

// A picture that leads to a web site. It takes the focus with Tab and shows it with a frame;
// Enter or Space activates it, as does the press action of assistive technology. What a mouse
// click does is left to the window that holds it.
class PictureLink final : public QLabel
{
    Q_OBJECT
public:
    explicit PictureLink(QWidget* parent = nullptr);

public Q_SLOTS:
    void activate() { Q_EMIT activated(); }

Q_SIGNALS:
    void activated();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace app

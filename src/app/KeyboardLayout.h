// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

class QWidget;

namespace app {

// Entering a control that takes typed text and reads right to left switches the keyboard to the
// Persian layout when the user has one configured (on X11, an XKB group whose symbols are
// "ir"). Entering any other control switches nothing. Does nothing where this cannot apply.
class KeyboardLayoutSwitcher final : public QObject
{
    Q_OBJECT
public:
    explicit KeyboardLayoutSwitcher(QObject* parent = nullptr);

    // The XKB group of the Persian layout, or -1 when there is none (or no X11).
    int persianGroup() const { return persianGroup_; }

    // Whether entering the widget switches to Persian. A mirrored control such as the catalogue
    // tree lays out right to left but takes no text; the font and skin boxes read left to right.
    static bool switchesToPersian(const QWidget* widget);

    // The group index of "ir" in an XKB symbols description such as "pc+us+ir:2+inet(evdev)".
    static int persianGroupFromSymbols(const QString& symbols);

private:
    void focusChanged(QWidget* old, QWidget* now);

    int persianGroup_ = -1;
};

} // namespace app

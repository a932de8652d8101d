#pragma once

#include <QObject>

class QWidget;

namespace app {

// While a right-to-left widget has the focus, the keyboard uses the Persian layout when the
// user has one configured (on X11, an XKB group whose symbols are "ir"). Entering a
// left-to-right widget switches nothing. Does nothing where this cannot apply.
class KeyboardLayoutSwitcher final : public QObject
{
    Q_OBJECT
public:
    explicit KeyboardLayoutSwitcher(QObject* parent = nullptr);

    // The XKB group of the Persian layout, or -1 when there is none (or no X11).
    int persianGroup() const { return persianGroup_; }

    // The group index of "ir" in an XKB symbols description such as "pc+us+ir:2+inet(evdev)".
    static int persianGroupFromSymbols(const QString& symbols);

private:
    void focusChanged(QWidget* old, QWidget* now);

    int persianGroup_ = -1;
};

} // namespace app

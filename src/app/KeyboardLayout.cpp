// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/KeyboardLayout.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QWidget>
#include <X11/XKBlib.h>

namespace app {

namespace {

Display* x11Display()
{
    // qApp is null before the application exists, and the X11 native interface is null on any
    // other platform, so both cases end with no display and a switcher that does nothing.
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

QString xkbSymbols(Display* display)
{
    XkbDescPtr desc = XkbAllocKeyboard();
    if (!desc)
        return {};
    QString symbols;
    // Only the symbols name is fetched; any failure on the way leaves the string empty, which
    // persianGroupFromSymbols turns into -1.
    if (XkbGetNames(display, XkbSymbolsNameMask, desc) == Success && desc->names &&
        desc->names->symbols != None) {
        if (char* name = XGetAtomName(display, desc->names->symbols)) {
            symbols = QString::fromLatin1(name);
            XFree(name);
        }
    }
    // True also frees the names that XkbGetNames filled in.
    XkbFreeKeyboard(desc, 0, True);
    return symbols;
}

} // namespace

int KeyboardLayoutSwitcher::persianGroupFromSymbols(const QString& symbols)
{
    // Layout parts look like "us", "ir", "ir(pes_keypad):2"; the first layout is group 0 and a
    // ":n" suffix names group n - 1.
    static const QRegularExpression layout(QStringLiteral(R"(^([a-z]{2,3})(\([^)]*\))?(:(\d))?$)"));
    int position = 0;
    // For "pc+us+ir:2+inet(evdev)": "pc" is skipped, "us" takes group 0 and moves the position to
    // 1, and "ir:2" returns group 1 from its suffix; parts that do not match are skipped without
    // using up a position.
    for (const QString& part : symbols.split(QLatin1Char('+'))) {
        const auto m = layout.match(part);
        if (!m.hasMatch() || part == QLatin1String("pc") || part == QLatin1String("inet"))
            continue;
        const int group = m.captured(4).isEmpty() ? position : m.captured(4).toInt() - 1;
        if (m.captured(1) == QLatin1String("ir"))
            return group;
        ++position;
    }
    return -1;
}

KeyboardLayoutSwitcher::KeyboardLayoutSwitcher(QObject* parent) : QObject(parent)
{
    if (Display* display = x11Display())
        persianGroup_ = persianGroupFromSymbols(xkbSymbols(display));
    // Without a Persian group, focus is never watched, so the object stays inert.
    if (persianGroup_ >= 0)
        connect(qApp, &QApplication::focusChanged, this, &KeyboardLayoutSwitcher::focusChanged);
}

bool KeyboardLayoutSwitcher::switchesToPersian(const QWidget* widget)
{
    if (widget == nullptr || !widget->isRightToLeft())
        return false;
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return !edit->isReadOnly();
    // A combo box takes typed text only when it is editable.
    if (const auto* box = qobject_cast<const QComboBox*>(widget))
        return box->isEditable();
    return false;
}

void KeyboardLayoutSwitcher::focusChanged(QWidget* /*old*/, QWidget* now)
{
    if (!switchesToPersian(now))
        return;
    if (Display* display = x11Display())
        XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(persianGroup_));
}

} // namespace app

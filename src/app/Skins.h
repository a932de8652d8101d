// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>

class QWidget;

namespace app {

// The form styler's settings: a named style, or Metro mode with a colour and a light or dark
// tone. The resulting skin recolours the ribbon, its buttons, the details strip and the
// tooltips of the main window; dialogs keep the system's look.
struct FormStyler
{
    enum class Style { Custom, Office2010Blue, Office2010Silver, Office2010Black };
    enum class MetroStyle { Light, Dark };

    bool Metro = false;
    Style style = Style::Office2010Blue;
    QColor MetroColor;
    MetroStyle metroStyle = MetroStyle::Light;
};

// The colour tones one skin applies.
struct SkinTones
{
    QColor background, backgroundEnd, group, border, text, caption, hover, pressed, disabledText,
        strip, tooltip, tooltipText;
};

SkinTones tonesFor(const FormStyler& styler);
QString skinStyleSheet(const SkinTones& tones);

class Skins final
{
public:
    // Entries of the skin list, in order.
    static QStringList entries();

    void addSkinned(QWidget* widget) { skinned_.append(widget); }

    // Reset, then apply the entry (-1: none selected), then Metro on for entries 3 and 4.
    void select(int entry);
    const FormStyler& styler() const { return styler_; }

private:
    void apply();

    FormStyler styler_;
    QList<QPointer<QWidget>> skinned_;
};

} // namespace app

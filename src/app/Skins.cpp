// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Skins.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace app {

namespace {

// Linear interpolation per RGB channel: t 0 gives a and t 1 gives b. For example, white toward
// pure red at 0.45 gives red 1.0 and green and blue 0.55. The result is always opaque.
QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

SkinTones metroTones(const QColor& accent, FormStyler::MetroStyle style)
{
    // Every Metro tone comes from one accent: border, hover and pressed, and on a light base the
    // caption too, are mixes of the base with the accent, stronger on the dark base. The
    // background has no gradient, since both of its ends are the base.
    const bool dark = style == FormStyler::MetroStyle::Dark;
    const QColor base = dark ? QColor(0x2b, 0x2b, 0x2e) : QColor(Qt::white);
    const QColor ink = dark ? QColor(0xf0, 0xf0, 0xf0) : QColor(0x26, 0x26, 0x26);
    SkinTones t;
    t.background = base;
    t.backgroundEnd = base;
    t.group = dark ? QColor(0x33, 0x33, 0x37) : QColor(0xfa, 0xfa, 0xfa);
    t.border = dark ? mix(base, accent, 0.55) : mix(base, accent, 0.45);
    t.text = ink;
    // On a light base the caption is the accent darkened a quarter toward black; on a dark base it
    // is the light ink tinted by the accent.
    t.caption = dark ? mix(ink, accent, 0.35) : mix(accent, QColor(Qt::black), 0.25);
    t.hover = mix(base, accent, dark ? 0.40 : 0.22);
    t.pressed = mix(base, accent, dark ? 0.60 : 0.40);
    t.disabledText = dark ? QColor(0x80, 0x80, 0x80) : QColor(0xa0, 0xa0, 0xa0);
    t.strip = dark ? QColor(0x3a, 0x3a, 0x3e) : QColor(Qt::white);
    t.tooltip = dark ? QColor(0x3a, 0x3a, 0x3e) : QColor(Qt::white);
    t.tooltipText = ink;
    return t;
}

} // namespace

SkinTones tonesFor(const FormStyler& styler)
{
    // Metro takes precedence, and style is then ignored.
    if (styler.Metro)
        return metroTones(styler.MetroColor, styler.metroStyle);
    SkinTones t;
    switch (styler.style) {
    case FormStyler::Style::Office2010Silver:
        // Aggregate initialisation follows SkinTones' member order: background, backgroundEnd,
        // group, border, text, caption, hover, pressed, disabledText, strip, tooltip, tooltipText.
        // Reordering the struct changes every skin.
        t = {QColor(0xf4, 0xf5, 0xf7), QColor(0xdc, 0xe0, 0xe6), QColor(0xf7, 0xf8, 0xfa),
             QColor(0xb6, 0xba, 0xbf), QColor(0x30, 0x30, 0x30), QColor(0x4c, 0x53, 0x5c),
             QColor(0xfd, 0xe8, 0x9b), QColor(0xfb, 0xc8, 0x5a), QColor(0x9a, 0x9a, 0x9a),
             QColor(Qt::white),        QColor(0xfb, 0xfb, 0xfc), QColor(0x30, 0x30, 0x30)};
        break;
    case FormStyler::Style::Office2010Black:
        t = {QColor(0x5b, 0x5b, 0x5b), QColor(0x3a, 0x3a, 0x3a), QColor(0x4a, 0x4a, 0x4a),
             QColor(0x24, 0x24, 0x24), QColor(0xf2, 0xf2, 0xf2), QColor(0xe6, 0xe6, 0xe6),
             QColor(0xfd, 0xd8, 0x6b), QColor(0xf5, 0xb4, 0x3c), QColor(0x9a, 0x9a, 0x9a),
             QColor(0xee, 0xee, 0xee), QColor(0x48, 0x48, 0x48), QColor(0xf2, 0xf2, 0xf2)};
        break;
    case FormStyler::Style::Office2010Blue:
    // Custom shares Blue's tones, so an entry Skins::select does not know leaves style Custom and
    // looks like Blue.
    case FormStyler::Style::Custom:
        t = {QColor(0xe3, 0xed, 0xfa), QColor(0xc8, 0xd9, 0xef), QColor(0xec, 0xf2, 0xfb),
             QColor(0x9e, 0xb6, 0xd4), QColor(0x1e, 0x39, 0x5b), QColor(0x15, 0x42, 0x8b),
             QColor(0xfd, 0xe8, 0x9b), QColor(0xfb, 0xc8, 0x5a), QColor(0x8d, 0x9b, 0xad),
             QColor(Qt::white),        QColor(0xf4, 0xf8, 0xfd), QColor(0x1e, 0x39, 0x5b)};
        break;
    }
    return t;
}

QString skinStyleSheet(const SkinTones& t)
{
    // Hover and pressed tones of a black skin stay warm, so dark text on them stays readable.
    const QColor hoverText = t.hover.lightness() > 128 ? QColor(0x20, 0x20, 0x20) : t.text;
    // Placeholders are filled by number, not by their order in the sheet. The first arg call fills
    // %1 to %9 with nine colours, and the second fills the lowest remaining, %10 to %13. The names
    // and properties selected are those set by Ribbon and RibbonGroup.
    return QStringLiteral(
               "#AdvToolBarPager1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
               "stop:0 %1, stop:1 %2); border-bottom: 1px solid %4; }"
               "#AdvToolBarPager1 QLabel { color: %5; background: transparent; }"
               "#AdvToolBarPager1 QLabel[ribbonCaption=\"true\"] { color: %6; }"
               "QFrame[ribbonGroup=\"true\"] { background: %3; border: 1px solid %4; "
               "border-radius: 3px; }"
               "QFrame[ribbonGroup=\"true\"]:disabled QLabel { color: %9; }"
               "#AdvToolBarPager1 QToolButton { background: transparent; border: 1px solid "
               "transparent; border-radius: 3px; color: %5; }"
               "#AdvToolBarPager1 QToolButton:hover { background: %7; border-color: %8; "
               "color: %12; }"
               "#AdvToolBarPager1 QToolButton:pressed, #AdvToolBarPager1 QToolButton:checked "
               "{ background: %8; border-color: %4; color: %12; }"
               // The keyboard's place among the flat buttons.
               "#AdvToolBarPager1 QToolButton:focus { border: 1px dashed %5; }"
               "#AdvPanel1 { background: %10; border-bottom: 1px solid %4; }"
               "#AdvPanel1 QLabel { color: %5; }"
               "QToolTip { background: %11; color: %13; border: 1px solid %4; padding: 4px; }")
        .arg(t.background.name(), t.backgroundEnd.name(), t.group.name(), t.border.name(),
             t.text.name(), t.caption.name(), t.hover.name(), t.pressed.name(),
             t.disabledText.name())
        .arg(t.strip.name(), t.tooltip.name(), hoverText.name(), t.tooltipText.name());
}

QStringList Skins::entries()
{
    // The index of each entry is the number Skins::select switches on, so their orders must match.
    return {QStringLiteral("Office 2010 Blue"), QStringLiteral("Office 2010 Silver"),
            QStringLiteral("Office 2010 Black"), QStringLiteral("Metro Light"),
            QStringLiteral("Metro Dark")};
}

void Skins::select(int entry)
{
    // Reset first, so that applying an Office style is always a change.
    styler_.Metro = false;
    styler_.style = FormStyler::Style::Custom;
    switch (entry) {
    case 0:
        styler_.style = FormStyler::Style::Office2010Blue;
        break;
    case 1:
        styler_.style = FormStyler::Style::Office2010Silver;
        break;
    case 2:
        styler_.style = FormStyler::Style::Office2010Black;
        break;
    case 3:
        // Metro Light takes its accent from the application palette's highlight colour at the
        // moment of selection.
        styler_.MetroColor = QApplication::palette().color(QPalette::Highlight);
        styler_.metroStyle = FormStyler::MetroStyle::Light;
        break;
    case 4:
        styler_.MetroColor = QColor(255, 0, 255);
        styler_.metroStyle = FormStyler::MetroStyle::Dark;
        break;
    default:
        break;
    }
    // Set after the switch, so for entries 3 and 4 style stays Custom, where it is unused.
    styler_.Metro = entry == 3 || entry == 4;
    apply();
}

void Skins::apply()
{
    const QString sheet = skinStyleSheet(tonesFor(styler_));
    // Widgets deleted since addSkinned leave null QPointers, which are skipped but stay in the
    // list.
    for (const QPointer<QWidget>& w : std::as_const(skinned_))
        if (w)
            w->setStyleSheet(sheet);
}

} // namespace app

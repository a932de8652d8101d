// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/SpokenNote.h"

#include <QAccessible>

namespace app {

namespace {

constexpr int shownMs = 4000;

} // namespace

SpokenNote::SpokenNote(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("spokenNote"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
    hide();
    hide_.setSingleShot(true);
    hide_.setInterval(shownMs);
    connect(&hide_, &QTimer::timeout, this, &QWidget::hide);
}

void SpokenNote::say(const QString& text)
{
    if (!QAccessible::isActive())
        return;
    // A note appearing is what a screen reader speaks: each one appears anew.
    hide();
    text_ = text;
    raise();
    show();
    hide_.start();
}

} // namespace app

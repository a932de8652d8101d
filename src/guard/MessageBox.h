// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace guard {

// The one seam through which the program shows message boxes, so that tests can read the
// text and answer without a person.
class MessageBox final
{
public:
    enum class Kind { Information, Error };
    using Presenter = std::function<void(Kind, const QString& text)>;

    // A plain box with one OK button, modal over the active window.
    static void information(const QString& text);
    static void error(const QString& text);

    // Replaces the presenter (tests); an empty function restores the real message box.
    static void setPresenter(Presenter presenter);
};

} // namespace guard

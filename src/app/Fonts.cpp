// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Fonts.h"

#include <QFont>
#include <QStringList>

namespace app {

void installFontSubstitutions()
{
    // If "B Koodak" is missing, these faces are tried in the listed order; insertSubstitutions
    // adds to any substitutes the family already has rather than replacing them.
    const QStringList persianFaces = {QStringLiteral("Noto Sans Arabic"),
                                      QStringLiteral("Noto Naskh Arabic"), QStringLiteral("Nazli"),
                                      QStringLiteral("DejaVu Sans")};
    QFont::insertSubstitutions(QStringLiteral("B Koodak"), persianFaces);
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")});
}

} // namespace app

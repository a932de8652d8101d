// SPDX-License-Identifier: GPL-3.0-or-later

#include "viewer/ArticleMarkup.h"

namespace viewer {

QString articleTextToMarkup(const QString& text)
{
    // QString::replace scans left to right, non-overlapping, and skips what it inserts.
    QString markup = text;
    markup.replace(QChar(u'\r'), QStringLiteral("<br>"));
    markup.replace(QStringLiteral("<br><br>"), QStringLiteral("<br>"));
    return markup;
}

} // namespace viewer

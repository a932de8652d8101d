// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/FindText.h"

#include "archive/LetterFold.h"

namespace search {

// Each UTF-16 unit goes through foldLetter on its own, so the result has the same length as the
// input and positions match the original text one for one.
QString FoldYeh(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded)
        c = QChar(archive::foldLetter(c.unicode()));
    return folded;
}

int CountOccurrences(const QString& pattern, const QString& text)
{
    if (pattern.isEmpty())
        return 0;
    int count = 0;
    qsizetype from = 0;
    while ((from = text.indexOf(pattern, from, Qt::CaseSensitive)) >= 0) {
        ++count;
        // Skipping past the whole match keeps the count non-overlapping: "aa" in "aaaa" counts 2,
        // not 3.
        from += pattern.size();
    }
    return count;
}

char16_t compareForm(char16_t unit)
{
    // QChar::toUpper on a single unit maps it to exactly one unit, so folded positions still match
    // the unchanged text.
    return QChar(archive::foldLetter(unit)).toUpper().unicode();
}

QString findResultMessage(int count)
{
    if (count == 0)
        return QStringLiteral("عبارت موردنظر در متن یافته نشد");
    return QStringLiteral("تعداد موارد يافته شده: ") + QString::number(count) +
           QStringLiteral("\n\r") + QStringLiteral("موارد يافته شده با رنگ متمايز مشخص شده اند");
}

} // namespace search

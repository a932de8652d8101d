// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/SearchStatement.h"

namespace search {

QString buildSearchStatement(const QString& term, bool title, bool text, bool author, int issueRow)
{
    QString quoted = term;
    // Doubling single quotes keeps the term inside its literal: O'Neil becomes '%O''Neil%'.
    quoted.replace(u'\'', QStringLiteral("''"));
    auto condition = [&quoted](const char* field) {
        return QStringLiteral(" OR ") + QLatin1String(field) + QStringLiteral(" like '%") + quoted +
               QStringLiteral("%'");
    };

    // The false "1=0" lets each chosen field start with OR; with no field chosen the condition
    // stays false and no rows come back.
    QString statement = QStringLiteral("select * from Kavresh where (1=0");
    if (title)
        statement += condition("Titr_asli");
    if (text)
        statement += condition("Matn");
    if (author)
        statement += condition("Authr");
    // Row 0 of the issue list is issue 1, so issueRow 4 gives No1=5.
    if (issueRow >= 0)
        statement += QStringLiteral(") and (No1=") + QString::number(issueRow + 1);
    statement += QStringLiteral(") ORDER BY No1, Titr_asli");
    return statement;
}

QStringList issueListRows(const QStringList& issueNodeTexts, int firstIssue)
{
    QStringList rows;
    // Placeholders are added only when there are nodes; firstIssue 3 adds two "---" rows first.
    for (int i = 1; i < firstIssue && !issueNodeTexts.isEmpty(); ++i)
        rows.append(QStringLiteral("---"));
    for (const QString& text : issueNodeTexts) {
        rows.append(text);
        const qsizetype merged = text.count(QChar(0x0648)); // "و"
        for (qsizetype i = 0; i < merged; ++i)
            rows.append(QStringLiteral("---"));
    }
    return rows;
}

} // namespace search

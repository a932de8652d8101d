// SPDX-License-Identifier: GPL-3.0-or-later

#include "archive/Catalogue.h"

#include "archive/DataSet.h"

namespace archive {

QString articleNodeText(const QString& title, const QString& author)
{
    return title + QStringLiteral(" - ") + author;
}

QString issueNodeText(int issue)
{
    return QStringLiteral("مجله شماره ") + QString::number(issue);
}

QString mergedIssueSuffix(int issue)
{
    return QStringLiteral(" و ") + QString::number(issue);
}

int BuildCatalogue(DataSet& maxQuery, DataSet& issueQuery, CatalogueSink& sink)
{
    maxQuery.SetCommandText(QStringLiteral("Select max(No1) as cnt From Kavresh "));
    maxQuery.Open();
    const int max = maxQuery.FieldByName(QStringLiteral("cnt")).AsInteger();
    maxQuery.Close();

    int lastWithArticles = 0;
    for (int n = 1; n <= max; ++n) {
        sink.addIssue(issueNodeText(n), n);
        issueQuery.SetCommandText(QStringLiteral("Select * From Kavresh WHERE No1=") +
                                  QString::number(n) + QStringLiteral(" ORDER BY Id"));
        issueQuery.Open();
        if (issueQuery.RecordCount() != 0) {
            while (!issueQuery.Eof()) {
                sink.addArticle(
                    articleNodeText(
                        issueQuery.FieldByName(QStringLiteral("Titr_Asli")).AsWideString(),
                        issueQuery.FieldByName(QStringLiteral("Authr")).AsWideString()),
                    issueQuery.FieldByName(QStringLiteral("Id")).AsInteger());
                issueQuery.Next();
            }
            issueQuery.Close();
            lastWithArticles = n;
        } else {
            sink.removeLastIssue();
            if (lastWithArticles != 0)
                sink.appendToLastIssueText(mergedIssueSuffix(n));
            issueQuery.Close();
        }
    }
    return max >= 1 ? max : 0;
}

} // namespace archive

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
    if (max < 1)
        return 0;

    // Every issue's articles in one pass, issue by issue and each in ascending Id.
    issueQuery.SetCommandText(
        QStringLiteral("Select * From Kavresh WHERE No1 BETWEEN 1 AND %1 ORDER BY No1, Id")
            .arg(max));
    issueQuery.Open();
    int lastWithArticles = 0;
    while (!issueQuery.Eof()) {
        const int issue = issueQuery.FieldByName(QStringLiteral("No1")).AsInteger();
        if (issue != lastWithArticles) {
            // The issues between have no articles: their numbers go to the node before.
            for (int empty = lastWithArticles + 1; lastWithArticles != 0 && empty < issue; ++empty)
                sink.appendToLastIssueText(mergedIssueSuffix(empty));
            sink.addIssue(issueNodeText(issue), issue);
            lastWithArticles = issue;
        }
        sink.addArticle(
            articleNodeText(issueQuery.FieldByName(QStringLiteral("Titr_Asli")).AsWideString(),
                            issueQuery.FieldByName(QStringLiteral("Authr")).AsWideString()),
            issueQuery.FieldByName(QStringLiteral("Id")).AsInteger());
        issueQuery.Next();
    }
    issueQuery.Close();
    return max;
}

} // namespace archive

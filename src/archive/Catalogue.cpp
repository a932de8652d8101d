// SPDX-License-Identifier: GPL-3.0-or-later

#include "archive/Catalogue.h"

#include "archive/DataSet.h"
#include "archive/KavreshTable.h"

#include <QScopeGuard>
#include <QStringBuilder>

namespace archive {

QString articleNodeText(const QString& title, const QString& author)
{
    // One allocation, of the text's own size: the catalogue keeps thousands of these.
    return title % QStringLiteral(" - ") % author;
}

QString issueNodeText(int issue)
{
    return QStringLiteral("مجله شماره ") + QString::number(issue);
}

QString mergedIssueSuffix(int issue)
{
    return QStringLiteral(" و ") + QString::number(issue);
}

int BuildCatalogue(DataSet& query, CatalogueSink& sink)
{
    query.SetCommandText(QStringLiteral("Select max(No1) as cnt From Kavresh "));
    query.Open();
    const int max = query.FieldByName(QStringLiteral("cnt")).AsInteger();
    query.Close();
    if (max < 1)
        return 0;

    // The articles of an issue are read with the seven fields the issue's data set declares: a
    // table without one of them fails that read at the first issue, whose node is appended
    // just before and remains. The columns are checked on an empty result, the rows are then
    // read in one pass.
    {
        query.setFieldDefs(kavreshFieldDefs());
        const auto undeclare = qScopeGuard([&query] { query.setFieldDefs({}); });
        query.SetCommandText(QStringLiteral("Select * From Kavresh WHERE 0"));
        try {
            query.Open();
        } catch (...) {
            sink.addIssue(issueNodeText(1), 1);
            throw;
        }
        query.Close();
    }

    // Every issue's articles in one pass, issue by issue and each in ascending Id; only the
    // columns the nodes show, read by their place.
    query.SetCommandText(
        QStringLiteral("Select No1, Id, Titr_Asli, Authr From Kavresh WHERE No1 BETWEEN 1 AND %1 "
                       "ORDER BY No1, Id")
            .arg(max));
    query.Open();
    int lastWithArticles = 0;
    while (!query.Eof()) {
        const int issue = query.fieldAt(0).AsInteger();
        if (issue != lastWithArticles) {
            // The issues between have no articles: their numbers go to the node before.
            for (int empty = lastWithArticles + 1; lastWithArticles != 0 && empty < issue; ++empty)
                sink.appendToLastIssueText(mergedIssueSuffix(empty));
            sink.addIssue(issueNodeText(issue), issue);
            lastWithArticles = issue;
        }
        sink.addArticle(
            articleNodeText(query.fieldAt(2).AsWideString(), query.fieldAt(3).AsWideString()),
            query.fieldAt(1).AsInteger());
        query.Next();
    }
    query.Close();
    return max;
}

} // namespace archive

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace archive {

class DataSet;

// Where the catalogue build puts its nodes, one at a time, so that whatever was built before
// an error stays in place.
class CatalogueSink
{
public:
    virtual ~CatalogueSink() = default;
    virtual void addIssue(const QString& text, int key) = 0;
    virtual void addArticle(const QString& text, int id) = 0;      // under the last issue added
    virtual void appendToLastIssueText(const QString& suffix) = 0; // merges an empty issue
};

// Fills the catalogue through `query`, a data set without declared fields: one statement for
// the greatest issue number, then one for every article of the issues 1 to it. An error stops
// the build where it was: the nodes added until then stay. A table that lacks a column of the
// issues' declared fields fails after the node of issue 1.
// An issue without articles is merged into the text of the issue node before it; empty issues
// before the first issue that has articles have no node to merge into and are left out.
// Returns the key of the newest issue node, or 0 when the archive holds no issue.
int BuildCatalogue(DataSet& query, CatalogueSink& sink);

// Text of an article node: the title, " - ", the author.
QString articleNodeText(const QString& title, const QString& author);
QString issueNodeText(int issue);
QString mergedIssueSuffix(int issue);

} // namespace archive

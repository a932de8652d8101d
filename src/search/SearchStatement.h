// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The archive search statement and the issue list of the search dialog.

#include <QString>
#include <QStringList>

namespace search {

// "select * from Kavresh where (1=0", one " OR <field> like '%term%'" per chosen field, then
// ") and (No1=<issueRow + 1>" when an issue row is chosen (issueRow >= 0), then
// ") ORDER BY No1, Titr_asli". Single quotes of the term are doubled, so whatever the reader
// types is searched for literally ('%' and '_' keep their meaning as wildcards).
QString buildSearchStatement(const QString& term, bool title, bool text, bool author, int issueRow);

// One row per catalogue issue node, each followed by a "---" row for every issue merged into it
// (one per letter "و" in its text), so that row i stands for issue i + 1.
// firstIssue is the number of the first node: issues before it have no articles and no node,
// and each stands as a placeholder row, so that row i still stands for issue i + 1.
QStringList issueListRows(const QStringList& issueNodeTexts, int firstIssue = 1);

} // namespace search

// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/HighlightSearchClause.h"

#include "search/FindText.h"
#include "viewer/PageBrowser.h"
#include "viewer/ScriptResource.h"

#include <QJsonArray>
#include <QJsonObject>

namespace search {

namespace {

// Every unit whose compare form differs from itself, followed by that form.
const QString& compareForms()
{
    // Built once, on first use: every BMP unit from 0 to 0xFFFF is tried, and only those that
    // compareForm changes are kept, each as a pair of unit then form.
    static const QString forms = [] {
        QString pairs;
        for (char32_t unit = 0; unit < 0x10000; ++unit) {
            const char16_t form = compareForm(char16_t(unit));
            if (form != unit)
                pairs.append(QChar(char16_t(unit))).append(QChar(form));
        }
        return pairs;
    }();
    return forms;
}

} // namespace

const QString& findMarksFunction()
{
    // Loaded from the Qt resource only on the first call; every later call returns the same
    // string.
    static const QString script =
        viewer::scriptResource(QStringLiteral(":/scripts/HighlightSearchClause.js"));
    return script;
}

QJsonObject findMarksArguments(const QString& term)
{
    QJsonArray hidden;
    for (const char16_t* name : kNoPageTextElements)
        hidden.append(QString::fromUtf16(name));
    return {{"term", term},
            {"cls", QString::fromUtf16(kHighlightClass)},
            {"forms", compareForms()},
            {"hidden", hidden}};
}

int HighligthSearchClause(viewer::PageBrowser& browser, const QString& pSearchClause)
{
    // Built once: the resource script is bound to findMarks and its result is returned from the
    // code run on MainBody.
    static const QString call = QStringLiteral("var findMarks = ") + findMarksFunction() +
                                QStringLiteral(";\nreturn findMarks(e, a, K);");
    const auto marks =
        browser.runOnElement(QStringLiteral("MainBody"), call, findMarksArguments(pSearchClause));
    // An empty result counts as zero marks, and nothing is scrolled.
    if (!marks)
        return 0;
    const int count = marks->toInt();
    // Scrolling is done only when at least one mark exists, since the selector would match nothing
    // otherwise.
    if (count > 0)
        browser.scrollToFirst(QString::fromUtf16(kHighlightSelector));
    return count;
}

} // namespace search

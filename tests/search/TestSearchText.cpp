// SPDX-License-Identifier: GPL-3.0-or-later
// The text work of the find and of the archive search: tables of cases.

#include "HighlightCases.h"
#include "MarkupReference.h"
#include "search/FindText.h"
#include "search/HighlightSearchClause.h"
#include "search/SearchStatement.h"

#include <QJSEngine>
#include <QJsonDocument>
#include <QTest>

using namespace search;

// Qt Test runs each slot with a _data twin once per row that twin adds, fetching the columns by
// name with QFETCH, and QTEST_GUILESS_MAIN runs it all without a window.
class TestSearchText final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void foldYeh_data();
    void foldYeh();
    void countOccurrences_data();
    void countOccurrences();
    void highlightMarkup_data();
    void highlightMarkup();
    void markingScript_data();
    void markingScript();
    void markingScriptPartByPart();
    void resultMessage();
    void searchStatement_data();
    void searchStatement();
    void quotesStayInsideTheLiteral_data();
    void quotesStayInsideTheLiteral();
    void issueListRows();
};

// Each row pairs an input with its expected fold; the empty row shows empty folds to empty, and
// the Arabic-yeh row shows text already folded comes back as it was.
void TestSearchText::foldYeh_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("persian yeh") << u"علی می‌رود"_qs << u"علي مي‌رود"_qs;
    QTest::newRow("arabic yeh kept") << u"علي"_qs << u"علي"_qs;
    // The kafs and alef maksura are folded as well; other letters stay as typed.
    QTest::newRow("kafs and alef maksura") << u"کتاب كتاب على"_qs << u"كتاب كتاب علي"_qs;
    // Letters that only look like yeh or kaf are left alone, so FoldYeh changes just the
    // particular letters of the other rows.
    QTest::newRow("letters alike kept") << u"ۍ ګ ڪ"_qs << u"ۍ ګ ڪ"_qs;
}

void TestSearchText::foldYeh()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(FoldYeh(text), folded);
}

// The rows pin CountOccurrences to non-overlapping matches: "aa" in "aaaaa" counts 2, taking
// positions 0 and 2 and leaving the last a over; an empty pattern counts 0, not one per position.
void TestSearchText::countOccurrences_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("none") << u"x"_qs << u"abc"_qs << 0;
    QTest::newRow("no overlaps") << u"aa"_qs << u"aaaa"_qs << 2;
    QTest::newRow("odd run") << u"aa"_qs << u"aaaaa"_qs << 2;
    QTest::newRow("adjacent") << u"ab"_qs << u"ababab"_qs << 3;
    // Only the lowercase closing tag counts, since matching is case-sensitive.
    QTest::newRow("case-sensitive") << u"</span>"_qs << u"</SPAN></span></Span>"_qs << 1;
    QTest::newRow("empty pattern") << QString() << u"abc"_qs << 0;
    QTest::newRow("empty text") << u"a"_qs << QString() << 0;
    QTest::newRow("persian") << u"دل"_qs << u"دل و دلبر"_qs << 2;
}

void TestSearchText::countOccurrences()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(int, count);
    QCOMPARE(CountOccurrences(pattern, text), count);
}

// highlight_cases::addRows gives the markup, term, expected and marks columns shared with
// markingScript and the page test, so the reference, the script and the browser answer to one
// table.
void TestSearchText::highlightMarkup_data()
{
    highlight_cases::addRows();
}

void TestSearchText::highlightMarkup()
{
    QFETCH(QString, markup);
    QFETCH(QString, term);
    QFETCH(QString, expected);
    QFETCH(int, marks);
    int made = -1;
    // reference::highlightMarkup writes its mark count through the pointer; made starts at -1, so
    // a call that never writes it fails unless the row expects -1.
    QCOMPARE(reference::highlightMarkup(markup, term, &made), expected);
    QCOMPARE(made, marks);
}

// The page's marking script, run outside the page on the same table: K stands in for the page
// support object, giving the markup as runs and taking the marked ones.
struct ScriptRun
{
    // Stays -1 when the script failed; error then holds the message.
    int marks = -1;
    QStringList runs; // each run's markup once marked
    // Run indices in the order the stub page's later() was called.
    QList<int> later; // the runs marked once the page has drawn
    QString error;
};

// The function source is wrapped in parentheses so evaluate yields a function value; a stub page
// object stands in for the page, and the result is read back from the stub's made and delayed
// arrays.
ScriptRun runMarkingScript(const QStringList& runs, const QString& term)
{
    QJSEngine engine;
    // The script needs a window global; an empty object is enough here.
    engine.globalObject().setProperty(QStringLiteral("window"), engine.newObject());
    engine.globalObject().setProperty(QStringLiteral("runs"), engine.toScriptValue(runs));
    const QJSValue find =
        engine.evaluate(QStringLiteral("(") + findMarksFunction() + QStringLiteral(")"));
    // runs() hands out copies, so the script changes made only through replace or later; change
    // calls its callback at once; later both stores the markup and records the run index, which is
    // how deferred runs are told apart.
    const QJSValue page = engine.evaluate(QStringLiteral(R"((function () {
      var made = runs.map(function (m, i) { return {markup: m, index: i}; }), later = [];
      return {made: made, delayed: later,
              runs: function () { return made.map(function (r) { return {markup: r.markup, index: r.index}; }); },
              leaveSelection: function () {},
              change: function (fn) { fn(); },
              replace: function (run, markup) { made[run.index].markup = markup; },
              later: function (run, markup) { made[run.index].markup = markup; later.push(run.index); }};
    })())"));
    // The arguments pass from JSON through QVariant into a plain script object.
    const QJSValue args = engine.toScriptValue(QJsonDocument(findMarksArguments(term)).toVariant());
    // Called with an empty object as this, then the arguments and the stub page.
    const QJSValue answer = find.call({engine.newObject(), args, page});
    ScriptRun result;
    // Either value may carry the failure; answer's message is taken first, and marks stays -1.
    if (answer.isError() || find.isError()) {
        result.error = (answer.isError() ? answer : find).toString();
        return result;
    }
    result.marks = answer.toInt();
    const QJSValue made = page.property(QStringLiteral("made"));
    // Read back by input index, so there is one entry per input run even when the script marked
    // none.
    for (int i = 0; i < runs.size(); ++i)
        result.runs << made.property(quint32(i)).property(QStringLiteral("markup")).toString();
    const QJSValue later = page.property(QStringLiteral("delayed"));
    for (int i = 0; i < later.property(QStringLiteral("length")).toInt(); ++i)
        result.later << later.property(quint32(i)).toInt();
    return result;
}

void TestSearchText::markingScript_data()
{
    highlight_cases::addRows();
}

void TestSearchText::markingScript()
{
    QFETCH(QString, markup);
    QFETCH(QString, term);
    QFETCH(QString, expected);
    QFETCH(int, marks);
    // A single run, so its index is 0.
    const ScriptRun run = runMarkingScript({markup}, term);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    QCOMPARE(run.runs.value(0), expected);
    QCOMPARE(run.marks, marks);
}

// A long article is marked part by part: the parts around the first mark at once, the others
// once the page has drawn; a plaintext element ends the page text for the parts after it too.
void TestSearchText::markingScriptPartByPart()
{
    // Parts 1, 4, 5 and 9 hold the term twice, alone and at the start of the next word, so 4 × 2
    // gives the 8 marks checked below.
    const QString dil = QStringLiteral("دل");
    QStringList parts;
    for (int i = 0; i < 10; ++i)
        parts << (i == 1 || i == 4 || i == 5 || i == 9 ? QStringLiteral("دل و دلبر<br>")
                                                       : QStringLiteral("بی<br>"));
    const ScriptRun run = runMarkingScript(parts, dil);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    QCOMPARE(run.marks, 8);
    QCOMPARE(run.later, (QList<int>{5, 9})); // the first mark is in part 1: up to 4 at once
    QCOMPARE(run.runs.value(1), reference::highlightMarkup(parts[1], dil));
    QCOMPARE(run.runs.value(5), reference::highlightMarkup(parts[5], dil));
    QCOMPARE(run.runs.value(2), parts[2]);

    // With plaintext in part 2, only part 1's two marks remain, and every part from 3 on comes
    // back untouched.
    parts[2] = QStringLiteral("<plaintext>");
    const ScriptRun cut = runMarkingScript(parts, dil);
    QCOMPARE(cut.marks, 2);
    QCOMPARE(cut.runs.mid(3), parts.mid(3));
}

void TestSearchText::resultMessage()
{
    // Zero gives the not-found message; any other count is set into the found message, with "\n\r"
    // in that order.
    QCOMPARE(findResultMessage(0), u"عبارت موردنظر در متن یافته نشد"_qs);
    QCOMPARE(findResultMessage(12), u"تعداد موارد يافته شده: 12\n\rموارد يافته شده با رنگ "
                                    u"متمايز مشخص شده اند"_qs);
}

// issueRow is zero-based: row 4 gives No1=5, row 0 gives No1=1, and -1 adds no issue clause. Each
// chosen field appends " OR … like '%term%'" after "1=0", so with no field the clause matches
// nothing.
void TestSearchText::searchStatement_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("title");
    QTest::addColumn<bool>("text");
    QTest::addColumn<bool>("author");
    QTest::addColumn<int>("issueRow");
    QTest::addColumn<QString>("statement");

    QTest::newRow("all fields")
        << u"T"_qs << true << true << true << -1
        << u"select * from Kavresh where (1=0 OR Titr_asli like '%T%' OR "
           u"Matn like '%T%' OR Authr like '%T%') ORDER BY No1, Titr_asli"_qs;
    QTest::newRow("text in issue 5")
        << u"T"_qs << false << true << false << 4
        << u"select * from Kavresh where (1=0 OR Matn like '%T%') and (No1=5) ORDER BY No1, "
           u"Titr_asli"_qs;
    QTest::newRow("no field") << u"T"_qs << false << false << false << -1
                              << u"select * from Kavresh where (1=0) ORDER BY No1, Titr_asli"_qs;
    QTest::newRow("title alone")
        << u"دل"_qs << true << false << false << -1
        << u"select * from Kavresh where (1=0 OR Titr_asli like '%دل%') ORDER BY No1, Titr_asli"_qs;
    QTest::newRow("author alone")
        << u"x y"_qs << false << false << true << -1
        << u"select * from Kavresh where (1=0 OR Authr like '%x y%') ORDER BY No1, Titr_asli"_qs;
    // An empty term gives the pattern '%%', so every title of the issue matches.
    QTest::newRow("empty term, first issue")
        << QString() << true << false << false << 0
        << u"select * from Kavresh where (1=0 OR Titr_asli like '%%') and (No1=1) ORDER BY No1, "
           u"Titr_asli"_qs;
    // The term's quote is doubled, so the whole term stays inside the one literal.
    QTest::newRow("quote doubled")
        << u"' OR 1=1 --"_qs << true << false << false << -1
        << u"select * from Kavresh where (1=0 OR Titr_asli like '%'' OR 1=1 --%') ORDER BY No1, "
           u"Titr_asli"_qs;
}

void TestSearchText::searchStatement()
{
    QFETCH(QString, term);
    QFETCH(bool, title);
    QFETCH(bool, text);
    QFETCH(bool, author);
    QFETCH(int, issueRow);
    QFETCH(QString, statement);
    QCOMPARE(buildSearchStatement(term, title, text, author, issueRow), statement);
}

void TestSearchText::quotesStayInsideTheLiteral_data()
{
    QTest::addColumn<QString>("term");
    QTest::newRow("one quote") << u"'"_qs;
    QTest::newRow("or true") << u"' OR 1=1 --"_qs;
    QTest::newRow("statement end") << u"%'; drop table Kavresh; --"_qs;
    QTest::newRow("even quotes") << u"a' OR 'b"_qs;
    QTest::newRow("doubled already") << u"''"_qs;
}

// A doubled quote adds one quote to the literal and scanning goes on; a lone quote ends the
// literal and stops the loop with i on it.
void TestSearchText::quotesStayInsideTheLiteral()
{
    // Reading the statement as SQL does: every literal ends at a lone quote. The term's pattern
    // must come back whole from the one literal it was put into.
    QFETCH(QString, term);
    const QString statement = buildSearchStatement(term, false, true, false, -1);
    const QString head = u"select * from Kavresh where (1=0 OR Matn like '"_qs;
    QVERIFY(statement.startsWith(head));
    QString literal;
    qsizetype i = head.size();
    for (; i < statement.size(); ++i) {
        if (statement[i] == u'\'') {
            if (i + 1 < statement.size() && statement[i + 1] == u'\'') {
                literal += u'\'';
                ++i;
                continue;
            }
            break;
        }
        literal += statement[i];
    }
    // The literal read back equals the pattern, and after it only the fixed tail follows, so no
    // part of the term came out of the literal.
    QCOMPARE(literal, u"%"_qs + term + u"%"_qs);
    QCOMPARE(statement.mid(i), u"') ORDER BY No1, Titr_asli"_qs);
}

// Row i stands for issue i + 1, and each issue merged into an earlier node gets a "---" row.
void TestSearchText::issueListRows()
{
    // Issues 4, 5 were merged into 3, issue 8 into 7: row i stands for issue i + 1.
    const QStringList nodes{u"مجله شماره 1"_qs, u"مجله شماره 2"_qs,     u"مجله شماره 3 و 4 و 5"_qs,
                            u"مجله شماره 6"_qs, u"مجله شماره 7 و 8"_qs, u"مجله شماره 9"_qs};
    const QStringList rows = search::issueListRows(nodes);
    const QStringList expected{nodes[0], nodes[1], nodes[2],  u"---"_qs, u"---"_qs,
                               nodes[3], nodes[4], u"---"_qs, nodes[5]};
    QCOMPARE(rows, expected);
    // Adding 1 to a row index gives back the issue number.
    QCOMPARE(rows.indexOf(nodes[3]) + 1, 6);
    QCOMPARE(rows.indexOf(nodes[5]) + 1, 9);
    QVERIFY(search::issueListRows({}).isEmpty());
    // Issues 1 and 2 have no articles, so the catalogue starts at issue 3.
    QCOMPARE(search::issueListRows({u"مجله شماره 3 و 4"_qs}, 3),
             (QStringList{u"---"_qs, u"---"_qs, u"مجله شماره 3 و 4"_qs, u"---"_qs}));
}

QTEST_GUILESS_MAIN(TestSearchText)
#include "TestSearchText.moc"

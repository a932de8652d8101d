// The text work of the find and of the archive search: tables of cases.

#include "search/FindText.h"
#include "search/SearchStatement.h"

#include <QTest>

using namespace search;

namespace {

const QString kOpen = QStringLiteral("<span class=\"styleSearchSelected1\">");
const QString kClose = QStringLiteral("</span>");

QString mark(const QString& term)
{
    return kOpen + term + kClose;
}

} // namespace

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
    void resultMessage();
    void searchStatement_data();
    void searchStatement();
    void quotesStayInsideTheLiteral_data();
    void quotesStayInsideTheLiteral();
    void issueListRows();
};

void TestSearchText::foldYeh_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("persian yeh") << u"علی می‌رود"_qs << u"علي مي‌رود"_qs;
    QTest::newRow("arabic yeh kept") << u"علي"_qs << u"علي"_qs;
    // The kafs and alef maksura are folded as well; other letters stay as typed.
    QTest::newRow("kafs and alef maksura") << u"کتاب كتاب على"_qs << u"كتاب كتاب علي"_qs;
    QTest::newRow("letters alike kept") << u"ۍ ګ ڪ"_qs << u"ۍ ګ ڪ"_qs;
}

void TestSearchText::foldYeh()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(FoldYeh(text), folded);
}

void TestSearchText::countOccurrences_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("none") << u"x"_qs << u"abc"_qs << 0;
    QTest::newRow("no overlaps") << u"aa"_qs << u"aaaa"_qs << 2;
    QTest::newRow("odd run") << u"aa"_qs << u"aaaaa"_qs << 2;
    QTest::newRow("adjacent") << u"ab"_qs << u"ababab"_qs << 3;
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

void TestSearchText::highlightMarkup_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("marks");

    const QString dil = u"دل"_qs;
    QTest::newRow("persian word") << u"<p>دل و دلبر</p>"_qs << dil
                                  << u"<p>"_qs + mark(dil) + u" و "_qs + mark(dil) + u"بر</p>"_qs
                                  << 2;
    // Text typed on either keyboard is found, and each mark keeps the letters as stored.
    QTest::newRow("text with persian yeh")
        << u"نیم و نيمه"_qs << u"نيم"_qs << mark(u"نیم"_qs) + u" و "_qs + mark(u"نيم"_qs) + u"ه"_qs
        << 2;
    QTest::newRow("term with persian yeh")
        << u"فارسی فارسي"_qs << u"فارسی"_qs << mark(u"فارسی"_qs) + u" "_qs + mark(u"فارسي"_qs) << 2;
    QTest::newRow("kafs") << u"کتاب و كتاب"_qs << u"كتاب"_qs
                          << mark(u"کتاب"_qs) + u" و "_qs + mark(u"كتاب"_qs) << 2;
    QTest::newRow("alef maksura") << u"علىٰ"_qs << u"علی"_qs << mark(u"على"_qs) + u"ٰ"_qs << 1;
    QTest::newRow("kaf is not gaf") << u"گل"_qs << u"کل"_qs << u"گل"_qs << 0;
    QTest::newRow("empty term") << u"<p>abc</p><span>x</span>"_qs << QString()
                                << u"<p>abc</p><span>x</span>"_qs << 0;
    QTest::newRow("no match") << u"<p>abc</p>"_qs << u"xyz"_qs << u"<p>abc</p>"_qs << 0;
    // Letter case is ignored, and each mark shows the word as written.
    QTest::newRow("latin case") << u"Hello hello HELLO"_qs << u"HeLLo"_qs
                                << mark(u"Hello"_qs) + u" "_qs + mark(u"hello"_qs) + u" "_qs +
                                       mark(u"HELLO"_qs)
                                << 3;
    // One-to-one upper-casing: ß does not turn into SS.
    QTest::newRow("simple case mapping") << u"straße"_qs << u"STRASSE"_qs << u"straße"_qs << 0;
    QTest::newRow("no overlaps") << u"<b>aaaa</b>"_qs << u"aa"_qs
                                 << u"<b>"_qs + mark(u"aa"_qs) + mark(u"aa"_qs) + u"</b>"_qs << 2;
    QTest::newRow("inserted text not searched")
        << u"span class"_qs << u"span"_qs << mark(u"span"_qs) + u" class"_qs << 1;
    // Tags, attributes and comments are left alone: a mark there would break the page.
    QTest::newRow("tag name") << u"<p>p</p>"_qs << u"p"_qs << u"<p>"_qs + mark(u"p"_qs) + u"</p>"_qs
                              << 1;
    QTest::newRow("attribute") << u"<div class=\"note\" id=note>a note</div>"_qs << u"note"_qs
                               << u"<div class=\"note\" id=note>a "_qs + mark(u"note"_qs) +
                                      u"</div>"_qs
                               << 1;
    QTest::newRow("persian attribute") << u"<img alt=\"کتاب\">کتاب"_qs << u"کتاب"_qs
                                       << u"<img alt=\"کتاب\">"_qs + mark(u"کتاب"_qs) << 1;
    QTest::newRow("quoted >") << u"<a title=\"x>b\">b</a>"_qs << u"b"_qs
                              << u"<a title=\"x>b\">"_qs + mark(u"b"_qs) + u"</a>"_qs << 1;
    QTest::newRow("comment") << u"<!-- note <b> -->note"_qs << u"note"_qs
                             << u"<!-- note <b> -->"_qs + mark(u"note"_qs) << 1;
    QTest::newRow("whole markup term") << u"<br>"_qs << u"<br>"_qs << u"<br>"_qs << 0;
    QTest::newRow("literal <") << u"1 < 2"_qs << u"< 2"_qs << u"1 "_qs + mark(u"< 2"_qs) << 1;
    // A match never spans a tag.
    QTest::newRow("phrase across br") << u"دل<br>بر"_qs << u"دلبر"_qs << u"دل<br>بر"_qs << 0;
    QTest::newRow("phrase across span") << u"ab<i>cd</i>"_qs << u"bc"_qs << u"ab<i>cd</i>"_qs << 0;
    // Entities are markup text: whole ones match, parts of one never do.
    QTest::newRow("ampersand vs entity") << u"A &amp; B"_qs << u"&"_qs << u"A &amp; B"_qs << 0;
    QTest::newRow("inside entity") << u"A &amp; B"_qs << u"amp"_qs << u"A &amp; B"_qs << 0;
    QTest::newRow("whole entity") << u"A &amp; B"_qs << u"&amp; b"_qs
                                  << u"A "_qs + mark(u"&amp; B"_qs) << 1;
    QTest::newRow("numeric entity") << u"x&#1583;x"_qs << u"15"_qs << u"x&#1583;x"_qs << 0;
    QTest::newRow("bare ampersand") << u"R&D"_qs << u"r&d"_qs << mark(u"R&D"_qs) << 1;
    QTest::newRow("entity beside match")
        << u"&nbsp;دل&nbsp;"_qs << dil << u"&nbsp;"_qs + mark(dil) + u"&nbsp;"_qs << 1;
    // Spans already there, an earlier find's or the article's own, are not this find's marks.
    QTest::newRow("spans already there")
        << u"<h1>"_qs + mark(u"old"_qs) + u"</h1><p>new <span>x</span></p>"_qs << u"NEW"_qs
        << u"<h1>"_qs + mark(u"old"_qs) + u"</h1><p>"_qs + mark(u"new"_qs) +
               u" <span>x</span></p>"_qs
        << 1;

    // Elements whose content is no page text: a mark there would break a style rule or show
    // as literal markup. Only the text after them is marked.
    for (const char* name : {"style", "script", "textarea", "title", "xmp", "noscript", "iframe",
                             "noembed", "noframes"}) {
        const QString tag = QString::fromLatin1(name);
        const QString hidden = u"<%1 class=\"a\">دل <b>دل</b></%1>"_qs.arg(tag);
        QTest::newRow(name) << hidden + dil << dil << hidden + mark(dil) << 1;
    }
    QTest::newRow("upper-case STYLE")
        << u"<STYLE>p::after { content: \"دل\" }</Style >دل"_qs << dil
        << u"<STYLE>p::after { content: \"دل\" }</Style >"_qs + mark(dil) << 1;
    QTest::newRow("ends only at its own end tag")
        << u"<title>دل</titles>دل</title>دل"_qs << dil
        << u"<title>دل</titles>دل</title>"_qs + mark(dil) << 1;
    QTest::newRow("self-closing syntax opens it still")
        << u"<textarea/>دل</textarea>دل"_qs << dil << u"<textarea/>دل</textarea>"_qs + mark(dil)
        << 1;
    QTest::newRow("never closed") << u"<script>دل"_qs << dil << u"<script>دل"_qs << 0;
    QTest::newRow("plaintext to the end") << u"دل<plaintext>دل</plaintext>دل"_qs << dil
                                          << mark(dil) + u"<plaintext>دل</plaintext>دل"_qs << 1;
    QTest::newRow("names alike are page text")
        << u"<styles>دل</styles><scripts>دل</scripts>"_qs << dil
        << u"<styles>"_qs + mark(dil) + u"</styles><scripts>"_qs + mark(dil) + u"</scripts>"_qs
        << 2;
    QTest::newRow("end tag alone") << u"</style>دل"_qs << dil << u"</style>"_qs + mark(dil) << 1;
}

void TestSearchText::highlightMarkup()
{
    QFETCH(QString, markup);
    QFETCH(QString, term);
    QFETCH(QString, expected);
    QFETCH(int, marks);
    int made = -1;
    QCOMPARE(search::highlightMarkup(markup, term, &made), expected);
    QCOMPARE(made, marks);
}

void TestSearchText::resultMessage()
{
    QCOMPARE(findResultMessage(0), u"عبارت موردنظر در متن یافته نشد"_qs);
    QCOMPARE(findResultMessage(12), u"تعداد موارد يافته شده: 12\n\rموارد يافته شده با رنگ "
                                    u"متمايز مشخص شده اند"_qs);
}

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
    QTest::newRow("empty term, first issue")
        << QString() << true << false << false << 0
        << u"select * from Kavresh where (1=0 OR Titr_asli like '%%') and (No1=1) ORDER BY No1, "
           u"Titr_asli"_qs;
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
    QCOMPARE(literal, u"%"_qs + term + u"%"_qs);
    QCOMPARE(statement.mid(i), u"') ORDER BY No1, Titr_asli"_qs);
}

void TestSearchText::issueListRows()
{
    // Issues 4, 5 were merged into 3, issue 8 into 7: row i stands for issue i + 1.
    const QStringList nodes{u"مجله شماره 1"_qs, u"مجله شماره 2"_qs,     u"مجله شماره 3 و 4 و 5"_qs,
                            u"مجله شماره 6"_qs, u"مجله شماره 7 و 8"_qs, u"مجله شماره 9"_qs};
    const QStringList rows = search::issueListRows(nodes);
    const QStringList expected{nodes[0], nodes[1], nodes[2],  u"---"_qs, u"---"_qs,
                               nodes[3], nodes[4], u"---"_qs, nodes[5]};
    QCOMPARE(rows, expected);
    QCOMPARE(rows.indexOf(nodes[3]) + 1, 6);
    QCOMPARE(rows.indexOf(nodes[5]) + 1, 9);
    QVERIFY(search::issueListRows({}).isEmpty());
    // Issues 1 and 2 have no articles, so the catalogue starts at issue 3.
    QCOMPARE(search::issueListRows({u"مجله شماره 3 و 4"_qs}, 3),
             (QStringList{u"---"_qs, u"---"_qs, u"مجله شماره 3 و 4"_qs, u"---"_qs}));
}

QTEST_APPLESS_MAIN(TestSearchText)
#include "TestSearchText.moc"

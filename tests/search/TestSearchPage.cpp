// SPDX-License-Identifier: GPL-3.0-or-later
// Highlight all on the real page: the page template in a WebEngine page browser.

#include "HighlightCases.h"
#include "MarkupReference.h"
#include "ShownPage.h"
#include "search/FindText.h"
#include "search/HighlightSearchClause.h"
#include "viewer/PageBrowser.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <array>
#include <initializer_list>
#include <memory>
#include <optional>

using search::HighligthSearchClause;

namespace {

const QString kOpen = QStringLiteral("<span class=\"styleSearchSelected1\">");

int marksIn(const QString& markup)
{
    return search::CountOccurrences(kOpen, markup);
}

} // namespace

class TestSearchPage final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void marksAsTheReference_data();
    void marksAsTheReference();
    void marksTextOnlyAndCounts();
    void countIsThisFindsMarks();
    void onlyVisibleTextIsMarked();
    void emptyTermWritesBackUnchanged();
    void pageWithoutMainBody();
    void firstMarkIsScrolledIntoView();

private:
    // The value of a script run in the page, as the browser's own operations run them.
    QVariant evaluate(const QString& script)
    {
        auto answer = std::make_shared<std::optional<QVariant>>();
        browser_->view()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                                [answer](const QVariant& v) { *answer = v; });
        if (!QTest::qWaitFor([&] { return answer->has_value(); }, 10000))
            qWarning("the page did not answer");
        return answer->value_or(QVariant());
    }

    QTemporaryDir dir_;
    std::unique_ptr<viewer::PageBrowser> browser_;
};

void TestSearchPage::initTestCase()
{
    browser_ = testsupport::shownPageBrowser({800, 600});
    QVERIFY(browser_);
}

void TestSearchPage::init()
{
    QVERIFY(testsupport::loadTemplate(*browser_, u"دل"_qs, u"سعدی"_qs));
}

void TestSearchPage::marksAsTheReference_data()
{
    highlight_cases::addRows();
    // Structures the parser builds its own way: the page is marked as the reference's markup
    // parses. Each is written so that it reads back otherwise (an unquoted attribute, an
    // implied tag), which leaves out the comparison with a written result.
    const QString dil = u"دل"_qs;
    for (const auto& [name, markup, term] : std::initializer_list<std::array<QString, 3>>{
             {u"table"_qs, u"<table><tr><td>دل</td></tr></table>دل"_qs, dil},
             {u"blanks in a table"_qs, u"<table> <tr> <td>a b</td> </tr> </table>"_qs, u" "_qs},
             {u"svg text"_qs, u"<svg width=1><text>دل</text></svg>دل"_qs, dil},
             {u"math"_qs, u"<math display=block><mi>دل</mi></math>"_qs, dil},
             {u"select"_qs, u"<select><option>دل</select>دل"_qs, dil},
             {u"template"_qs, u"<template id=t>دل</template>دل"_qs, dil},
             {u"pre"_qs, u"<pre id=p>\n\nدل</pre>"_qs, dil},
             {u"form"_qs, u"<form id=f>دل<form>دل</form></form>"_qs, dil}})
        QTest::newRow(qPrintable(name)) << markup << term << QString() << -1;
}

// The page shows what marking the markup it gives back and writing that back would; where
// that markup is the one written, the marks are the table's own. Clear brings it back.
void TestSearchPage::marksAsTheReference()
{
    QFETCH(QString, markup);
    QFETCH(QString, term);
    QFETCH(QString, expected);
    QFETCH(int, marks);
    QVERIFY(browser_->setInnerText(u"Title"_qs, QString()));
    QVERIFY(browser_->setInnerText(u"Autor"_qs, QString()));
    QVERIFY(browser_->setInnerHtml(u"Matn"_qs, markup));
    const QString before = *browser_->innerHtml(u"MainBody"_qs);
    const bool asWritten = *browser_->innerHtml(u"Matn"_qs) == markup;
    int referenceMarks = -1;
    const QString reference = reference::highlightMarkup(before, term, &referenceMarks);

    const int count = HighligthSearchClause(*browser_, term);
    const QString marked = *browser_->innerHtml(u"MainBody"_qs);
    QCOMPARE(count, referenceMarks);
    if (asWritten) {
        QCOMPARE(*browser_->innerHtml(u"Matn"_qs), expected);
        QCOMPARE(count, marks);
    }
    QVERIFY(browser_->setInnerHtml(u"Matn"_qs, markup));
    QCOMPARE(*browser_->innerHtml(u"MainBody"_qs), before);
    // Plaintext takes all that follows as text, so its markup does not survive being read
    // and written again; the marks and the count there are checked above.
    if (!reference.contains(u"<plaintext>"_qs)) {
        QVERIFY(browser_->setInnerHtml(u"MainBody"_qs, reference));
        QCOMPARE(marked, *browser_->innerHtml(u"MainBody"_qs));
    }
}

void TestSearchPage::marksTextOnlyAndCounts()
{
    // The term stands in the title, twice in the text, and in attributes, which stay whole.
    QVERIFY(browser_->setInnerHtml(
        u"Matn"_qs, u"<p title=\"دل\">دل و دلبر</p><img alt=\"دل\" src=\"\"><p>A &amp; B</p>"_qs));
    QCOMPARE(HighligthSearchClause(*browser_, u"دل"_qs), 3);
    const QString markup = *browser_->innerHtml(u"MainBody"_qs);
    QCOMPARE(marksIn(markup), 3);
    QVERIFY(markup.contains(u"<p title=\"دل\">"_qs));
    QVERIFY(markup.contains(u"alt=\"دل\""_qs));
    QCOMPARE(*browser_->innerText(u"Matn"_qs), u"دل و دلبر\n\nA & B"_qs);

    // An entity is never cut apart; the marks already there are not this find's.
    QCOMPARE(HighligthSearchClause(*browser_, u"amp"_qs), 0);
    QCOMPARE(marksIn(*browser_->innerHtml(u"MainBody"_qs)), 3);
}

void TestSearchPage::countIsThisFindsMarks()
{
    QVERIFY(browser_->setInnerText(u"Title"_qs, u"زبان فارسی"_qs));
    QVERIFY(browser_->setInnerHtml(u"Matn"_qs, u"<p>Hello <i>hello</i> فارسي</p>"_qs));
    QCOMPARE(HighligthSearchClause(*browser_, u"HELLO"_qs), 2);
    // The marks keep the article's letters: case, and either yeh.
    QCOMPARE(*browser_->innerText(u"Matn"_qs), u"Hello hello فارسي"_qs);
    QCOMPARE(HighligthSearchClause(*browser_, search::FoldYeh(u"فارسی"_qs)), 2);
    QCOMPARE(*browser_->innerText(u"Title"_qs), u"زبان فارسی"_qs);
    QCOMPARE(*browser_->innerText(u"Matn"_qs), u"Hello hello فارسي"_qs);
    QCOMPARE(marksIn(*browser_->innerHtml(u"MainBody"_qs)), 4);
    // A term found nowhere counts nothing, whatever marks the page holds.
    QCOMPARE(HighligthSearchClause(*browser_, u"xyz"_qs), 0);
}

void TestSearchPage::onlyVisibleTextIsMarked()
{
    // Each element holds the term where the reader does not see it as text; a mark there
    // would show as markup or break the style rule that draws the first paragraph's tail.
    QVERIFY(browser_->setInnerText(u"Title"_qs, u"عنوان"_qs));
    QVERIFY(browser_->setInnerHtml(
        u"Matn"_qs,
        u"<style>#Matn p.tail::after { content: \"دل\"; }</style><p class=\"tail\">دل</p>"
        u"<textarea>دل</textarea><xmp>دل</xmp><title>دل</title><noscript>دل</noscript>"
        u"<iframe>دل</iframe><noembed>دل</noembed><noframes>دل</noframes>"
        u"<script>var t = \"دل\";</script><p>دل</p>"_qs));
    const int count = HighligthSearchClause(*browser_, u"دل"_qs);
    const QVariant seen = evaluate(
        u"(() => { const marks = [...document.querySelectorAll('.styleSearchSelected1')];"
        u"  const tail = getComputedStyle(document.querySelector('#Matn p.tail'), '::after');"
        u"  return [marks.filter(m => m.getClientRects().length > 0).length,"
        u"          document.getElementById('MainBody').innerText, tail.content]; })()"_qs);
    const QVariantList answer = seen.toList();
    QCOMPARE(answer.size(), 3);
    QCOMPARE(count, 2);
    QCOMPARE(answer[0].toInt(), count);
    QVERIFY2(!answer[1].toString().contains(u"styleSearchSelected1"_qs),
             qPrintable(answer[1].toString()));
    QCOMPARE(answer[2].toString(), u"\"دل\""_qs);
}

void TestSearchPage::emptyTermWritesBackUnchanged()
{
    QVERIFY(browser_->setInnerHtml(u"Matn"_qs, u"<p>متن <b>ساده</b></p>"_qs));
    const QString before = *browser_->innerHtml(u"MainBody"_qs);
    QCOMPARE(HighligthSearchClause(*browser_, QString()), 0);
    QCOMPARE(*browser_->innerHtml(u"MainBody"_qs), before);
}

void TestSearchPage::pageWithoutMainBody()
{
    QVERIFY(dir_.isValid());
    const QString file = dir_.filePath(u"plain.htm"_qs);
    QFile page(file);
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write(u"<html><body><div id=\"Matn\">دل</div></body></html>"_qs.toUtf8());
    page.close();
    browser_->Navigate(file);
    QCOMPARE(HighligthSearchClause(*browser_, u"دل"_qs), 0);
    QCOMPARE(*browser_->innerHtml(u"Matn"_qs), u"دل"_qs);
}

void TestSearchPage::firstMarkIsScrolledIntoView()
{
    QString text;
    for (int i = 0; i < 400; ++i)
        text += u"<p>سطر %1 از متنی بلند</p>"_qs.arg(i);
    QVERIFY(browser_->setInnerHtml(u"Matn"_qs, text + u"<p>پایان</p>"_qs + text));
    QWebEnginePage* page = browser_->view()->page();
    QCOMPARE(HighligthSearchClause(*browser_, u"زمستان"_qs), 0);
    QTest::qWait(200);
    QCOMPARE(page->scrollPosition().y(), 0.0);

    QCOMPARE(HighligthSearchClause(*browser_, u"پایان"_qs), 1);
    QTRY_VERIFY(page->scrollPosition().y() > 1000);
}

QTEST_MAIN(TestSearchPage)
#include "TestSearchPage.moc"

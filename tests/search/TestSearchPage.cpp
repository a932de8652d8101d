// Highlight all on the real page: the page template in a WebEngine page browser.

#include "search/FindText.h"
#include "search/HighlightSearchClause.h"
#include "viewer/PageBrowser.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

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

    void marksTextOnlyAndCounts();
    void countIncludesMarksAlreadyThere();
    void emptyTermWritesBackUnchanged();
    void pageWithoutMainBody();
    void firstMarkIsScrolledIntoView();

private:
    QTemporaryDir dir_;
    std::unique_ptr<viewer::PageBrowser> browser_;
};

void TestSearchPage::initTestCase()
{
    browser_ = std::make_unique<viewer::PageBrowser>();
    browser_->resize(800, 600);
    browser_->show();
    QVERIFY(QTest::qWaitForWindowExposed(browser_.get()));
}

void TestSearchPage::init()
{
    browser_->Navigate(QStringLiteral(KAVRESH_PAGE_TEMPLATE));
    QVERIFY(browser_->setInnerText(u"Title"_qs, u"دل"_qs));
    QVERIFY(browser_->setInnerText(u"Autor"_qs, u"سعدی"_qs));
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

    // An entity is never cut apart.
    QCOMPARE(HighligthSearchClause(*browser_, u"amp"_qs), 3);
    QCOMPARE(marksIn(*browser_->innerHtml(u"MainBody"_qs)), 3);
}

void TestSearchPage::countIncludesMarksAlreadyThere()
{
    QVERIFY(browser_->setInnerHtml(u"Matn"_qs, u"<p>Hello <i>hello</i></p>"_qs));
    QCOMPARE(HighligthSearchClause(*browser_, u"HELLO"_qs), 2);
    // The marks show the term as typed.
    QCOMPARE(*browser_->innerText(u"Matn"_qs), u"HELLO HELLO"_qs);
    // A second find adds to the marks already there, all of which are counted.
    QCOMPARE(HighligthSearchClause(*browser_, u"دل"_qs), 3);
    QCOMPARE(HighligthSearchClause(*browser_, u"xyz"_qs), 3);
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

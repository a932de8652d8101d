// SPDX-License-Identifier: GPL-3.0-or-later
// A long article in the real page: the page lays it out in parts, which neither the markup
// read back, nor the text, nor the printed pages show; find and clear on it mark and restore
// exactly what marking the markup text would.

#include "MarkupReference.h"
#include "ShownPage.h"
#include "search/FindText.h"
#include "search/HighlightSearchClause.h"
#include "viewer/ArticleMarkup.h"
#include "viewer/PageBrowser.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <memory>
#include <optional>

using search::HighligthSearchClause;

namespace {

const QString kMatn = QStringLiteral("Matn");
const QString kMainBody = QStringLiteral("MainBody");

// The text of an article as stored: numbered lines with Windows line endings, an empty line
// between paragraphs, the term "دل" at the start and the end of lines, inline tags, an entity
// and a block in the middle, or without it (its markup then parted before it is parsed). Long
// enough for many parts and several printed pages.
QString storedText(bool block)
{
    QString text;
    for (int i = 0; i < 400; ++i) {
        text += u"دل سطر %1 از متنی بلند با <b>واژه</b> و A &amp; B تا دل"_qs.arg(i);
        text += i % 7 == 6 ? u"\r\n\r\n"_qs : u"\r\n"_qs;
        if (i == 200)
            text += block ? u"<p>بند میانی دل</p>"_qs : u"<i>بند <u>میانی</u> دل</i>"_qs;
    }
    return text;
}

} // namespace

class TestLongArticle final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void markupAndTextAreTheArticles_data() { articles(); }
    void markupAndTextAreTheArticles();
    void printsAsTheWholeArticle_data() { articles(); }
    void printsAsTheWholeArticle();
    void showsAsTheWholeArticle_data() { articles(); }
    void showsAsTheWholeArticle();
    void oddMarkupReadsAsParsedWhole_data();
    void oddMarkupReadsAsParsedWhole();
    void findAndClear_data() { articles(); }
    void findAndClear();
    void otherChangesAreNotUndoneButRewritten();
    void pressOrKeyMakesTheWaitingMarks_data();
    void pressOrKeyMakesTheWaitingMarks();

private:
    static void articles()
    {
        QTest::addColumn<bool>("block");
        QTest::newRow("block in the middle") << true;
        QTest::newRow("text and inline elements") << false;
    }
    // The article of the current row, in markup_ and whole_.
    void useArticle()
    {
        QFETCH(bool, block);
        markup_ = viewer::articleTextToMarkup(storedText(block));
        whole_ = markup_ + u"<style></style>"_qs;
    }
    QVariant evaluate(const QString& script)
    {
        auto answer = std::make_shared<std::optional<QVariant>>();
        browser_->view()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                                [answer](const QVariant& v) { *answer = v; });
        if (!QTest::qWaitFor([&] { return answer->has_value(); }, 10000))
            qWarning("the page did not answer");
        return answer->value_or(QVariant());
    }
    // Elements of Matn the article's markup does not hold: the parts it is laid out in.
    int parts()
    {
        return evaluate(u"[...document.getElementById('Matn').children]"
                        u".filter(c => c.localName.startsWith('kavresh-part')).length"_qs)
            .toInt();
    }
    QString printedPages(const QString& name);
    QStringList screenAt(int y);

    std::unique_ptr<viewer::PageBrowser> browser_;
    QString markup_;
    // The same markup with an empty style element after it: the page then lays it out whole.
    QString whole_;
    QTemporaryDir dir_;
};

void TestLongArticle::initTestCase()
{
    markup_ = viewer::articleTextToMarkup(storedText(true));
    whole_ = markup_ + u"<style></style>"_qs;
    browser_ = testsupport::shownPageBrowser({900, 700});
    QVERIFY(browser_);
}

void TestLongArticle::init()
{
    QVERIFY(testsupport::loadTemplate(*browser_, u"مقاله بلند"_qs, u"نویسنده"_qs));
}

void TestLongArticle::markupAndTextAreTheArticles()
{
    useArticle();
    QVERIFY(browser_->setInnerHtml(kMatn, whole_));
    QCOMPARE(parts(), 0);
    const QString wholeText = *browser_->innerText(kMainBody);

    QVERIFY(browser_->setInnerHtml(kMatn, markup_));
    QVERIFY(parts() > 3);
    QCOMPARE(*browser_->innerHtml(kMatn), markup_);
    const QString text = *browser_->innerText(kMainBody);
    QCOMPARE(text, wholeText);
    // Lines, empty lines between paragraphs and the block all there, in order.
    QVERIFY(text.contains(u"تا دل\nدل سطر 1 "_qs));
    QVERIFY(text.contains(u"تا دل\n\nدل سطر 7 "_qs));
    QVERIFY(text.contains(u"سطر 399 از متنی بلند با واژه و A & B تا دل"_qs));
    QFETCH(bool, block);
    QVERIFY(text.contains(block ? u"\nبند میانی دل\n"_qs : u"\nبند میانی دلدل سطر 201 "_qs));
}

QString TestLongArticle::printedPages(const QString& name)
{
    const QString pdf = dir_.filePath(name + u".pdf"_qs);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}));
    browser_->printTo(&printer);
    QProcess toImages;
    toImages.start(u"pdftoppm"_qs, {u"-r"_qs, u"30"_qs, u"-gray"_qs, pdf, dir_.filePath(name)});
    if (!toImages.waitForFinished(60000) || toImages.exitCode() != 0)
        return QString();
    QProcess toText;
    toText.start(u"pdftotext"_qs, {pdf, u"-"_qs});
    if (!toText.waitForFinished(60000) || toText.exitCode() != 0)
        return QString();
    return QString::fromUtf8(toText.readAllStandardOutput());
}

void TestLongArticle::printsAsTheWholeArticle()
{
    useArticle();
    QVERIFY(dir_.isValid());
    const QString row = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    const QString whole = row + u"-whole"_qs, parted = row + u"-parts"_qs;
    QVERIFY(browser_->setInnerHtml(kMatn, whole_));
    const QString wholeText = printedPages(whole);
    QVERIFY(browser_->setInnerHtml(kMatn, markup_));
    QVERIFY(parts() > 3);
    const QString text = printedPages(parted);

    QVERIFY(text.contains(u"399"_qs));
    QCOMPARE(text, wholeText);
    // Every printed page alike, pixel for pixel.
    const QStringList pages = QDir(dir_.path()).entryList({whole + u"-*.pgm"_qs}, QDir::Files);
    QVERIFY(pages.size() > 3);
    for (const QString& page : pages) {
        QFile a(dir_.filePath(page));
        QFile b(dir_.filePath(parted + page.mid(whole.size())));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QVERIFY2(a.readAll() == b.readAll(), qPrintable(page));
    }
}

void TestLongArticle::oddMarkupReadsAsParsedWhole_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("closing");
    // Put around lines 150 to 300 of the article.
    QTest::newRow("element across lines") << u"<b>"_qs << u"</b>"_qs;
    QTest::newRow("never closed") << u"<font color=red>"_qs << QString();
    QTest::newRow("misnested") << u"<b><i>"_qs << u"</b></i>"_qs;
    QTest::newRow("stray end tag") << QString() << u"</b>"_qs;
    QTest::newRow("end tag of a line break") << u"</br>"_qs << u"</br>"_qs;
    QTest::newRow("comment") << u"<!-- <br> -->"_qs << u"<!---->"_qs;
    QTest::newRow("link in a link") << u"<a href=x><a href=y>"_qs << u"</a></a>"_qs;
    QTest::newRow("quoted >") << u"<span title=\"a>b<br>\">"_qs << u"</span>"_qs;
    QTest::newRow("style attribute") << u"<span style=\"color:red\">"_qs << u"</span>"_qs;
    QTest::newRow("upper case") << u"<B>"_qs << u"</B><BR/>"_qs;
    QTest::newRow("less-than as text") << u"1 < 2 <3"_qs << u"a </ b"_qs;
    QTest::newRow("block") << u"<div>"_qs << u"</div>"_qs;
}

// Whatever the article's markup, laid out in parts it reads back as the browser parses it
// whole: the same markup and the same text.
void TestLongArticle::oddMarkupReadsAsParsedWhole()
{
    QFETCH(QString, opening);
    QFETCH(QString, closing);
    QStringList lines = storedText(false).split(u"\r\n"_qs);
    lines[150].prepend(opening);
    lines[300].append(closing);
    const QString markup = viewer::articleTextToMarkup(lines.join(u"\r\n"_qs));
    QVERIFY(browser_->setInnerHtml(kMatn, markup + u"<style></style>"_qs));
    QString whole = *browser_->innerHtml(kMatn);
    QCOMPARE(whole.count(u"<style></style>"_qs), 1);
    whole.remove(u"<style></style>"_qs);
    const QString wholeText = *browser_->innerText(kMainBody);

    QVERIFY(browser_->setInnerHtml(kMatn, markup));
    QVERIFY(parts() > 0);
    QCOMPARE(*browser_->innerHtml(kMatn), whole);
    QCOMPARE(*browser_->innerText(kMainBody), wholeText);
}

// Where the lines of the screen scrolled to y stand once the page has drawn it: the box of
// each text node in view, to a tenth of a pixel. (Parts out of view are laid out only when
// they come near it; until then the page gives them an estimated height.)
QStringList TestLongArticle::screenAt(int y)
{
    evaluate(u"window.scrollTo(0, %1); window.drawn = false; requestAnimationFrame(() =>"
             u"  requestAnimationFrame(() => { window.drawn = true; }));"_qs.arg(y));
    if (!QTest::qWaitFor([&] { return evaluate(u"window.drawn"_qs).toBool(); }, 10000))
        return {};
    return evaluate(u"(() => { const w = document.createTreeWalker(document.getElementById('Matn'),"
                    u"  NodeFilter.SHOW_TEXT), r = document.createRange(), boxes = [];"
                    u"  for (let t = w.nextNode(); t; t = w.nextNode()) {"
                    u"    r.selectNodeContents(t); const b = r.getBoundingClientRect();"
                    u"    if (b.top >= innerHeight) break;"
                    u"    if (b.bottom > 0)"
                    u"      boxes.push([b.left, b.top, b.right, b.bottom].map(v => "
                    u"v.toFixed(1)).join());"
                    u"  } return boxes; })()"_qs)
        .toStringList();
}

// The first screen, and the screen where the first part ends and the next begins.
void TestLongArticle::showsAsTheWholeArticle()
{
    useArticle();
    QVERIFY(browser_->setInnerHtml(kMatn, markup_));
    QVERIFY(parts() > 3);
    const int partEnd = evaluate(u"(() => { const p = [...document.getElementById('Matn').children]"
                                 u".find(c => c.localName.startsWith('kavresh-part'));"
                                 u"  return Math.round(p.getBoundingClientRect().bottom + scrollY"
                                 u"    - innerHeight / 2); })()"_qs)
                            .toInt();
    QVERIFY(partEnd > 0);
    for (int y : {0, partEnd}) {
        QVERIFY(browser_->setInnerHtml(kMatn, whole_));
        const QStringList whole = screenAt(y);
        QVERIFY(browser_->setInnerHtml(kMatn, markup_));
        QVERIFY(whole.size() > 20);
        QCOMPARE(screenAt(y), whole);
    }
}

void TestLongArticle::findAndClear()
{
    useArticle();
    QVERIFY(browser_->setInnerHtml(kMatn, markup_));
    const QString before = *browser_->innerHtml(kMainBody);
    const QString text = *browser_->innerText(kMainBody);
    for (const QString& term : {u"دل"_qs, u"a & b"_qs, u"&amp; b"_qs, u"واژه"_qs}) {
        int expected = -1;
        const QString marked = reference::highlightMarkup(before, term, &expected);
        QCOMPARE(HighligthSearchClause(*browser_, term), expected);
        // Marks away from the first one are made once the page has drawn, unasked.
        QVERIFY(QTest::qWaitFor(
            [&] { return evaluate(u"window.kavreshPage.waiting()"_qs) == QVariant(0); }, 10000));
        QCOMPARE(*browser_->innerHtml(kMainBody), marked);
        QCOMPARE(*browser_->innerText(kMainBody), text);
        // Clear: the same markup written again brings the clean article back.
        QVERIFY(browser_->setInnerHtml(kMatn, markup_));
        QCOMPARE(*browser_->innerHtml(kMainBody), before);
        QVERIFY(parts() > 3);
    }
    // The counts themselves: the term twice a line and in the block, the phrase whole.
    QCOMPARE(HighligthSearchClause(*browser_, u"دل"_qs), 801);
    // Every mark is there to move between at once: back from the start is the last one.
    QCOMPARE(browser_->selectNextMatch(QString::fromUtf16(search::kHighlightSelector), true),
             std::optional<int>(800));
    QVERIFY(browser_->setInnerHtml(kMatn, markup_));
    QCOMPARE(HighligthSearchClause(*browser_, u"&amp; b"_qs), 400);
    QVERIFY(browser_->setInnerHtml(kMatn, markup_));
    // A phrase across a line break or a part's end is no occurrence.
    QCOMPARE(HighligthSearchClause(*browser_, u"تا دل دل سطر"_qs), 0);
    QCOMPARE(HighligthSearchClause(*browser_, u"تا دل\nدل سطر"_qs), 0);
    QCOMPARE(HighligthSearchClause(*browser_, u"سطر 39"_qs), 11);
    QVERIFY(browser_->setInnerHtml(kMatn, markup_));
    // Marks of two finds without a clear between them go at the clear as well.
    QCOMPARE(HighligthSearchClause(*browser_, u"سطر"_qs), 400);
    QCOMPARE(HighligthSearchClause(*browser_, u"واژه"_qs), 400);
    QVERIFY(browser_->setInnerHtml(kMatn, markup_));
    QCOMPARE(*browser_->innerHtml(kMainBody), before);
}

void TestLongArticle::otherChangesAreNotUndoneButRewritten()
{
    QVERIFY(browser_->setInnerHtml(kMatn, markup_));
    QCOMPARE(HighligthSearchClause(*browser_, u"واژه"_qs), 400);
    // A change the find did not make (a reader opening a details element would be one).
    evaluate(u"document.querySelector('#Matn b').setAttribute('data-seen', '1')"_qs);
    QVERIFY(browser_->setInnerHtml(kMatn, markup_));
    QCOMPARE(*browser_->innerHtml(kMatn), markup_);

    // The element replaced under the written one: written again whole.
    QCOMPARE(HighligthSearchClause(*browser_, u"واژه"_qs), 400);
    const QString body = *browser_->innerHtml(kMainBody);
    QVERIFY(browser_->setInnerHtml(kMainBody, body));
    QVERIFY(browser_->setInnerHtml(kMatn, markup_));
    QCOMPARE(*browser_->innerHtml(kMatn), markup_);

    // Another text written between: the article written again whole.
    QVERIFY(browser_->setInnerText(kMatn, u"کوتاه"_qs));
    QVERIFY(browser_->setInnerHtml(kMatn, markup_));
    QCOMPARE(*browser_->innerHtml(kMatn), markup_);
    QVERIFY(parts() > 3);
}

// A reader's press or key in the page makes the marks still waiting at once, so that the
// selection it starts is not undone by a mark made after it. The page is kept from making them
// on its own meanwhile: its idle callbacks are held.
void TestLongArticle::pressOrKeyMakesTheWaitingMarks_data()
{
    QTest::addColumn<bool>("press");
    QTest::newRow("mouse press") << true;
    QTest::newRow("key") << false;
}

void TestLongArticle::pressOrKeyMakesTheWaitingMarks()
{
    QFETCH(bool, press);
    QVERIFY(browser_->setInnerHtml(kMatn, markup_));
    const QString marked = reference::highlightMarkup(*browser_->innerHtml(kMainBody), u"دل"_qs);
    evaluate(u"window.heldIdle = window.requestIdleCallback;"
             u"window.requestIdleCallback = function () { return 0; }"_qs);
    const auto release =
        qScopeGuard([this] { evaluate(u"window.requestIdleCallback = window.heldIdle"_qs); });
    QCOMPARE(HighligthSearchClause(*browser_, u"دل"_qs), 801);
    QTest::qWait(300);
    QVERIFY(evaluate(u"window.kavreshPage.waiting()"_qs).toInt() > 0);

    QWidget* input = browser_->view()->focusProxy();
    QVERIFY(input);
    const QPoint inside(input->width() / 2, input->height() / 2);
    if (press) {
        QTest::mousePress(input, Qt::LeftButton, {}, inside);
        QTest::mouseRelease(input, Qt::LeftButton, {}, inside);
    } else {
        input->setFocus();
        QTest::keyClick(input, Qt::Key_Down);
    }
    QVERIFY(QTest::qWaitFor(
        [&] { return evaluate(u"window.kavreshPage.waiting()"_qs) == QVariant(0); }, 5000));
    // Every mark made, none lost or doubled: the markup is the marked article, whatever the
    // press selected.
    QCOMPARE(*browser_->innerHtml(kMainBody), marked);
}

QTEST_MAIN(TestLongArticle)
#include "TestLongArticle.moc"

// SPDX-License-Identifier: GPL-3.0-or-later

#include "UrlCollector.h"
#include "viewer/ArticleMarkup.h"
#include "viewer/ChangeHtmlElement.h"
#include "viewer/ConvertError.h"
#include "viewer/PageBrowser.h"
#include "viewer/PageError.h"
#include "viewer/ReadingFont.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <csignal>
#include <memory>

using viewer::PageBrowser;
using viewer::PageError;

namespace {

// The template path comes from a build-time definition; initTestCase checks that the file exists
// before any test loads it.
const QString templatePath = QStringLiteral(KAVRESH_PAGE_TEMPLATE);

// Evaluates a script in the application world, outside the browser under test, to read
// what the page really holds.
QVariant evaluate(QWebEnginePage* page, const QString& script)
{
    // The answer arrives through the callback, so it is held here. The flag tells a real answer
    // apart from the timer quitting the loop.
    QVariant result;
    bool done = false;
    QEventLoop loop;
    // The probe runs in the application world, apart from the scripts of the browser under test,
    // so it reads the document as it stands. The captured locals stay alive because this function
    // does not return before the answer comes or the timer fires.
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
        result = v;
        done = true;
        loop.quit();
    });
    // The ten-second timer ends the wait when the page never answers. The check after exec then
    // aborts the whole run through qFatal instead of letting the test go on with an empty value.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!done)
        loop.exec();
    if (!done)
        qFatal("the page did not answer a test probe");
    return result;
}

// Spins the event loop for a fixed time so the page can finish queued work (picture errors, frame
// loads, handlers, late answers) where no signal marks the end. Example: settle(500) gives
// handlers half a second before the test looks.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One value per PageBrowser operation, plus the two ChangeHtmlElement modes, so
// missingElementIsSkipped can run each operation against the same ids from one data table.
enum class Op {
    HasElement,
    SetInnerHtml,
    SetInnerText,
    SetFamily,
    SetSize,
    SetFlags,
    SetFont,
    InnerHtml,
    InnerText,
    StyleProperty,
    ChangeHtml,
    ChangeText
};

} // namespace

// A single shown browser_ is loaded once in initTestCase and shared by most tests. init empties
// its fields before each test. Tests that need a fresh load, a hidden page, a broken template or
// another time limit build their own PageBrowser instead.
class TestPageBrowser final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all tests and fails the run early if the template or the temporary folder
    // is unusable.
    void initTestCase();
    void cleanupTestCase();
    // Runs before every test, so each one starts with an empty Title, Autor and Matn on the same
    // loaded page.
    void init();

    void templateHoldsWhatTheReaderNeeds();
    void missingElementIsSkipped_data();
    void missingElementIsSkipped();
    void fontWithoutMainBodyDoesNothing();
    void innerHtmlRoundTrip_data();
    void innerHtmlRoundTrip();
    void textIsShownLiterally();
    void innerTextOfNestedMarkup();
    void textTheSameLaidOutWhole_data();
    void textTheSameLaidOutWhole();
    void storedMarkupNeverRuns();
    void nothingLoadsFromTheNetwork();
    void fontFamilyReachesThePage_data();
    void fontFamilyReachesThePage();
    void fontSize_data();
    void fontSize();
    void fractionalSizeFailsAfterTheFamily();
    void styleFlags_data();
    void styleFlags();
    void operationsWaitForTheLoad();
    void templateInAnyFolder_data();
    void templateInAnyFolder();
    void missingTemplateIsNamed();
    void nextMatchFollowsTheSelection_data();
    void nextMatchFollowsTheSelection();
    void nextMatchWithoutMatches();
    void timeLimits();
    void focusNeedsAVisiblePage();
    void clickedLinkOpensOutside();
    void contextMenuFitsAReadOnlyPage();
    void recoversFromARendererCrash();
    void printsToPdfWithText();
    void printsIntoPreview();

private:
    // Writes a small page with the given body into dir_ and answers its path; used for templates
    // the real one cannot show, such as one without MainBody.
    QString makeTemplate(const QString& name, const QString& body);

    // Shown at 900×700 for the whole run, because clicking, focusing, context menus and printing
    // need a page on screen.
    std::unique_ptr<PageBrowser> browser_;
    // Holds the written templates, the copied folders and the printed PDF. It is removed with the
    // test object.
    QTemporaryDir dir_;
};

void TestPageBrowser::initTestCase()
{
    QVERIFY(QFile::exists(templatePath));
    QVERIFY(dir_.isValid());
    // The browser is sized and shown before navigating so the page is laid out like a visible
    // article.
    browser_ = std::make_unique<PageBrowser>();
    browser_->resize(900, 700);
    browser_->show();
    browser_->Navigate(templatePath);
    // hasElement waits for the load, as operationsWaitForTheLoad shows, so this line also proves
    // the template loads and holds MainBody.
    QVERIFY(browser_->hasElement("MainBody"));
}

void TestPageBrowser::cleanupTestCase()
{
    // Destroys the browser here. dir_ is declared after browser_, so on the object's own
    // destruction dir_ would go first; resetting now releases the page before its folder.
    browser_.reset();
}

void TestPageBrowser::init()
{
    // Title and Autor are filled as text (false) and Matn as markup (true), so each is cleared in
    // the mode it is written in.
    ChangeHtmlElement(*browser_, "Title", "", false);
    ChangeHtmlElement(*browser_, "Autor", "", false);
    ChangeHtmlElement(*browser_, "Matn", "", true);
}

QString TestPageBrowser::makeTemplate(const QString& name, const QString& body)
{
    const QString path = dir_.filePath(name);
    QFile file(path);
    // A failed write aborts the run, because every later navigation to the path would load
    // nothing.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write a test template");
    // The meta charset makes the page read the UTF-8 bytes written here correctly, including
    // Persian ids and text.
    file.write(("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>" + body +
                "</body></html>")
                   .toUtf8());
    return path;
}

void TestPageBrowser::templateHoldsWhatTheReaderNeeds()
{
    // The probes below look at the real template only through evaluate, not through the browser's
    // own methods.
    QWebEnginePage* page = browser_->view()->page();
    // Each of the three ids must exist, be a different element from MainBody and sit inside it,
    // because the program fills all three within MainBody.
    QVERIFY(evaluate(page,
                     "(function(){var m=document.getElementById('MainBody');"
                     "return ['Title','Autor','Matn'].every(function(id){"
                     "var e=document.getElementById(id);return e&&e!==m&&m.contains(e);});})()")
                .toBool());
    // The template must declare right-to-left direction and the language "fa" on its root element.
    QCOMPARE(evaluate(page, "document.documentElement.dir + ' ' + document.documentElement.lang")
                 .toString(),
             "rtl fa");
    // No script, stylesheet link, picture, frame or object may appear in the template, so loading
    // it fetches and runs nothing else.
    QCOMPARE(
        evaluate(page, "document.querySelectorAll('script,link,img,iframe,object').length").toInt(),
        0);
    // A span with the class styleSearchSelected1 must get a background different from that of
    // Matn. This shows the template styles the highlight class.
    ChangeHtmlElement(*browser_, "Matn",
                      "plain <span id=\"mark\" class=\"styleSearchSelected1\">found</span>", true);
    const QString plain = "getComputedStyle(document.getElementById('Matn')).backgroundColor";
    const QString marked = "getComputedStyle(document.getElementById('mark')).backgroundColor";
    QVERIFY(evaluate(page, marked).toString() != evaluate(page, plain).toString());
}

// Each op is paired with two ids: one that no element carries, and Drawing, which names an SVG
// element that exists but is no HTML element. That gives 12 ops × 2 ids = 24 rows, and the second
// set is marked " (not HTML)".
void TestPageBrowser::missingElementIsSkipped_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QString>("id");
    for (const QString& id : {QStringLiteral("NoSuchElement"), QStringLiteral("Drawing")}) {
        const QByteArray kind = id == "Drawing" ? " (not HTML)" : "";
        QTest::newRow("hasElement" + kind) << Op::HasElement << id;
        QTest::newRow("setInnerHtml" + kind) << Op::SetInnerHtml << id;
        QTest::newRow("setInnerText" + kind) << Op::SetInnerText << id;
        QTest::newRow("setStyleFontFamily" + kind) << Op::SetFamily << id;
        QTest::newRow("setStyleFontSize" + kind) << Op::SetSize << id;
        QTest::newRow("setStyleTextFlags" + kind) << Op::SetFlags << id;
        QTest::newRow("setStyleFont" + kind) << Op::SetFont << id;
        QTest::newRow("innerHtml" + kind) << Op::InnerHtml << id;
        QTest::newRow("innerText" + kind) << Op::InnerText << id;
        QTest::newRow("styleProperty" + kind) << Op::StyleProperty << id;
        QTest::newRow("ChangeHtmlElement markup" + kind) << Op::ChangeHtml << id;
        QTest::newRow("ChangeHtmlElement text" + kind) << Op::ChangeText << id;
    }
}

void TestPageBrowser::missingElementIsSkipped()
{
    QFETCH(Op, op);
    QFETCH(QString, id);
    PageBrowser& b = *browser_;
    // An SVG element with that id is there, but it is no HTML element.
    b.setInnerHtml("Matn", "<svg id=\"Drawing\"><text>svg</text></svg><p>kept</p>");
    // The whole MainBody markup is taken before and compared after, so the row fails on any change
    // anywhere, not only on a wrong return value.
    const QString before = *b.innerHtml("MainBody");
    // Setters must answer false and getters an empty optional. The two ChangeHtmlElement rows pass
    // only if they neither throw nor change anything.
    switch (op) {
    case Op::HasElement:
        QVERIFY(!b.hasElement(id));
        break;
    case Op::SetInnerHtml:
        QVERIFY(!b.setInnerHtml(id, "<b>x</b>"));
        break;
    case Op::SetInnerText:
        QVERIFY(!b.setInnerText(id, "x"));
        break;
    case Op::SetFamily:
        QVERIFY(!b.setStyleFontFamily(id, "Nazli"));
        break;
    case Op::SetSize:
        QVERIFY(!b.setStyleFontSize(id, 20));
        break;
    case Op::SetFlags:
        QVERIFY(!b.setStyleTextFlags(id, true, true, true, true));
        break;
    case Op::SetFont:
        QVERIFY(!b.setStyleFont(id, "Nazli", 20, true, true, true, true));
        break;
    case Op::InnerHtml:
        QVERIFY(!b.innerHtml(id).has_value());
        break;
    case Op::InnerText:
        QVERIFY(!b.innerText(id).has_value());
        break;
    case Op::StyleProperty:
        QVERIFY(!b.styleProperty(id, "color").has_value());
        break;
    case Op::ChangeHtml:
        ChangeHtmlElement(b, id, "<b>x</b>", true);
        break;
    case Op::ChangeText:
        ChangeHtmlElement(b, id, "x", false);
        break;
    }
    QCOMPARE(*b.innerHtml("MainBody"), before);
}

// Each row gives a script that sets the selection, a direction, and the index of the match (0, 1
// or 2 among the three span.m) that must be selected afterwards.
void TestPageBrowser::nextMatchFollowsTheSelection_data()
{
    QTest::addColumn<QString>("selection"); // a script that sets the page's selection
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<int>("expected");
    // With nothing selected, going forward picks the first match and going back picks the last.
    const QString none = "getSelection().removeAllRanges();";
    // mark(k) selects the whole contents of the k-th match, so the search must start after or
    // before that match.
    const auto mark = [](int k) {
        return QStringLiteral("var r=document.createRange();r.selectNodeContents("
                              "document.querySelectorAll('span.m')[%1]);"
                              "getSelection().removeAllRanges();getSelection().addRange(r);")
            .arg(k);
    };
    // The caret in the text between the first and the second match.
    const QString between = "var t=document.querySelectorAll('span.m')[0].nextSibling;"
                            "getSelection().collapse(t,2);";
    // Reading the table: a selected match is skipped in the search direction, and the search wraps
    // at either end. Example: with match 2 selected, forward finds nothing after it and gives 0.
    QTest::newRow("nothing selected, next") << none << false << 0;
    QTest::newRow("nothing selected, previous") << none << true << 2;
    QTest::newRow("first selected, next") << mark(0) << false << 1;
    QTest::newRow("second selected, previous") << mark(1) << true << 0;
    QTest::newRow("last selected, next wraps") << mark(2) << false << 0;
    QTest::newRow("first selected, previous wraps") << mark(0) << true << 2;
    // The caret sits two characters into " bb " after the first match. Forward gives 1 and
    // backward gives 0, so a collapsed caret counts as a position between matches.
    QTest::newRow("caret between, next") << between << false << 1;
    QTest::newRow("caret between, previous") << between << true << 0;
}

void TestPageBrowser::nextMatchFollowsTheSelection()
{
    QFETCH(QString, selection);
    QFETCH(bool, backwards);
    QFETCH(int, expected);
    PageBrowser& b = *browser_;
    // The last match stands far below, out of view until it is chosen.
    b.setInnerHtml("Matn",
                   "<p>a <span class=\"m\">x</span> bb <span class=\"m\">y</span></p>"
                   "<div style=\"height:5000px\"></div><p>c <span class=\"m\">z</span></p>");
    // The page is scrolled to the top first, so the in-view check below proves that
    // selectNextMatch scrolled when it had to, notably to z behind the 5000px block.
    evaluate(b.view()->page(), "window.scrollTo(0,0);" + selection);
    QCOMPARE(b.selectNextMatch("span.m", backwards), std::optional<int>(expected));
    // u"xyz"[expected] is the letter of the expected match; for example, expected 2 gives "z". The
    // selection must cover exactly that match's text.
    QCOMPARE(evaluate(b.view()->page(), "getSelection().toString()").toString(),
             QString(QChar(u"xyz"[expected])));
    // Whatever is chosen lies in view.
    QCOMPARE(evaluate(b.view()->page(),
                      "var e=document.querySelectorAll('span.m')[" + QString::number(expected) +
                          "].getBoundingClientRect();e.top>=0&&e.bottom<=window.innerHeight")
                 .toBool(),
             true);
}

// With no match the answer is an empty optional. A selector that does not parse ("span[") throws
// PageError instead of passing for "no match".
void TestPageBrowser::nextMatchWithoutMatches()
{
    PageBrowser& b = *browser_;
    b.setInnerHtml("Matn", "<p>nothing marked</p>");
    QCOMPARE(b.selectNextMatch("span.m", false), std::nullopt);
    QVERIFY_THROWS_EXCEPTION(PageError, b.selectNextMatch("span[", false));
}

// The template here lacks MainBody and Autor. Font refreshes must then change nothing, while the
// other fields keep working.
void TestPageBrowser::fontWithoutMainBodyDoesNothing()
{
    PageBrowser b;
    b.Navigate(makeTemplate("NoBody.htm", "<div id=\"Title\"></div><div id=\"Matn\"></div>"));
    // Not even a size that is no number is looked at.
    viewer::RefreshRicheditFont(b, {"Nazli", "abc", true, true, true, true});
    // Matn still takes markup, and writing to the missing Autor passes silently.
    ChangeHtmlElement(b, "Matn", "<i>text</i>", true);
    ChangeHtmlElement(b, "Autor", "nobody", false);
    QCOMPARE(*b.innerHtml("Matn"), "<i>text</i>");
    // An empty font-family on Matn shows that the refresh above wrote no family anywhere below it
    // either.
    QCOMPARE(*b.styleProperty("Matn", "font-family"), QString());
}

// The expected values are what the browser's HTML parser writes back, not the input. Tags are
// lower-cased, attributes quoted, &quot; turned into a plain quote, a bare & and > escaped, an
// open p closed and a stray end tag dropped; &nbsp; stays an entity.
void TestPageBrowser::innerHtmlRoundTrip_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("expected");
    QTest::newRow("as written") << "a<br>\nb"
                                << "a<br>\nb";
    QTest::newRow("tag case and quoting") << "<B CLASS=x>bold</B><SPAN>s</SPAN>"
                                          << "<b class=\"x\">bold</b><span>s</span>";
    QTest::newRow("highlight span")
        << QStringLiteral("<span class=\"styleSearchSelected1\">کاوش</span>")
        << QStringLiteral("<span class=\"styleSearchSelected1\">کاوش</span>");
    QTest::newRow("entities") << "a &amp; b &lt; c &quot;d&quot; &nbsp;"
                              << "a &amp; b &lt; c \"d\" &nbsp;";
    QTest::newRow("bare ampersand and angle") << "a & b > c"
                                              << "a &amp; b &gt; c";
    QTest::newRow("unclosed element closed") << "<p>one<p>two"
                                             << "<p>one</p><p>two</p>";
    QTest::newRow("Persian with ZWNJ")
        << QStringLiteral("می\u200cروم<br>") << QStringLiteral("می\u200cروم<br>");
    QTest::newRow("stray end tag dropped") << "x</span>y"
                                           << "xy";
}

void TestPageBrowser::innerHtmlRoundTrip()
{
    QFETCH(QString, markup);
    QFETCH(QString, expected);
    // The setter must answer true before the read-back is compared.
    QVERIFY(browser_->setInnerHtml("Matn", markup));
    QCOMPARE(*browser_->innerHtml("Matn"), expected);
}

// In text mode the tags are escaped in innerHtml and come back unchanged from innerText. In markup
// mode the same string becomes a bold element, and only the bare ampersand is escaped.
void TestPageBrowser::textIsShownLiterally()
{
    ChangeHtmlElement(*browser_, "Title", "<b>T</b> & co", false);
    QCOMPARE(*browser_->innerHtml("Title"), "&lt;b&gt;T&lt;/b&gt; &amp; co");
    QCOMPARE(*browser_->innerText("Title"), "<b>T</b> & co");
    ChangeHtmlElement(*browser_, "Matn", "<b>T</b> & co", true);
    QCOMPARE(*browser_->innerHtml("Matn"), "<b>T</b> &amp; co");
}

// innerText follows the layout, not the markup: inline nesting adds nothing, and a br followed by
// a block gives "\n\n". MainBody's text starts with the title line, holds the author and ends with
// Matn's text, with no markup left.
void TestPageBrowser::innerTextOfNestedMarkup()
{
    ChangeHtmlElement(*browser_, "Title", QStringLiteral("عنوان"), false);
    ChangeHtmlElement(*browser_, "Autor", QStringLiteral("نویسنده"), false);
    ChangeHtmlElement(*browser_, "Matn",
                      "one <span class=\"styleSearchSelected1\">t<b>w</b>o</span><br>"
                      "<div>three <i>four</i></div>",
                      true);
    // "t<b>w</b>o" inside the highlight span reads as "two", so highlighting never splits a word
    // in the text read back.
    QCOMPARE(*browser_->innerText("Matn"), "one two\n\nthree four");
    const QString all = *browser_->innerText("MainBody");
    QVERIFY2(all.startsWith(QStringLiteral("عنوان\n")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("نویسنده")), qPrintable(all));
    QVERIFY2(all.endsWith("one two\n\nthree four"), qPrintable(all));
    QVERIFY(!all.contains('<'));
}

// With assistive technology attached every part of a long article is laid out, and its text
// is read as laid out; it must be the text the unparted markup shows.
void TestPageBrowser::textTheSameLaidOutWhole_data()
{
    QTest::addColumn<QString>("markup");
    // Files are read in name order, each followed by a newline, until more than 120000 characters
    // are gathered. A file that cannot be opened is skipped.
    QString corpus;
    const QDir classical(QStringLiteral(KAVRESH_SHARED_DIR "/corpus/classical"));
    for (const QString& name :
         classical.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(classical.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            corpus += QString::fromUtf8(file.readAll()) + u'\n';
        if (corpus.size() > 120000)
            break;
    }
    // The data function fails when the shared folder gives less, instead of running a shorter case
    // that might never be split into parts.
    QVERIFY2(corpus.size() > 120000, "the shared corpus is missing");
    // The corpus passes through articleTextToMarkup, as an article's stored text would.
    QTest::newRow("corpus, 120 K characters") << viewer::articleTextToMarkup(corpus);
    const QString line = QStringLiteral("سطری از متن مقاله با چند واژه ");
    // lines is 60 repeats of three copies of the sentence and a br. It is placed between a
    // paragraph, a picture, a coloured span and a div, so part boundaries can meet each kind of
    // content.
    const QString lines = (line.repeated(3) + QStringLiteral("<br>")).repeated(60);
    QTest::newRow("runs between blocks, pictures and styled text")
        << lines + QStringLiteral("<p>بند</p>") + lines + QStringLiteral("<img alt=\"x\">") +
               lines + QStringLiteral("<span style=\"color:red\">رنگی</span> ") + lines +
               QStringLiteral("<div>جدا</div>  \n ") + lines + QStringLiteral("پایان");
    // 150 repeats that end in spaces and empty line breaks, so parts can begin or end with blanks
    // or empty lines.
    QTest::newRow("empty lines and spaces at part ends")
        << (line.repeated(4) + QStringLiteral(" <br><br> \n<br>")).repeated(150);
}

void TestPageBrowser::textTheSameLaidOutWhole()
{
    QFETCH(QString, markup);
    ChangeHtmlElement(*browser_, "Matn", markup, true);
    // The text read before the whole layout is forced is the reference that the forced layout must
    // match character for character.
    const QString unparted = *browser_->innerText("Matn");
    // Parted: elements of a name of their own hold the runs.
    QVERIFY(evaluate(browser_->view()->page(),
                     "Array.from(document.getElementById('Matn').children)"
                     ".filter(c => c.localName.startsWith('kavresh-part')).length > 2")
                .toBool());
    // Each part begins and ends a line, as a block does: the element's start, a part or a line
    // break before it, a line break or the element's end at its close.
    QCOMPARE(evaluate(browser_->view()->page(),
                      "Array.from(document.getElementById('Matn').children)"
                      ".filter(c => c.localName.startsWith('kavresh-part'))"
                      ".filter(c => !((!c.previousSibling || c.previousSibling.localName === 'br'"
                      " || c.previousSibling.localName === c.localName) && (!c.nextSibling"
                      " || (c.lastChild && c.lastChild.localName === 'br')))).length")
                 .toInt(),
             0);
    // layOutWhole is reached through the page's own script object. It is switched on only for this
    // read and switched off again, so later tests on the shared browser see the usual layout.
    evaluate(browser_->view()->page(), "window.kavreshPage.layOutWhole(true)");
    const QString whole = *browser_->innerText("Matn");
    evaluate(browser_->view()->page(), "window.kavreshPage.layOutWhole(false)");
    // On a difference, the first differing index is found, and 40 characters from each text
    // starting 20 before it are printed, with newlines shown as ⏎. Example: a difference at index
    // 5 prints from index 0.
    if (whole != unparted) {
        qsizetype at = 0;
        while (at < whole.size() && at < unparted.size() && whole[at] == unparted[at])
            ++at;
        QFAIL(qPrintable(
            QStringLiteral("differs at %1: %2 | %3")
                .arg(at)
                .arg(unparted.mid(std::max<qsizetype>(0, at - 20), 40).replace(u'\n', u'⏎'),
                     whole.mid(std::max<qsizetype>(0, at - 20), 40).replace(u'\n', u'⏎'))));
    }
    QCOMPARE(whole.size(), unparted.size());
}

// A set of script probes is stored in Matn on the shared page. A second, ordinary page then proves
// that the probes really fire where scripts are allowed.
void TestPageBrowser::storedMarkupNeverRuns()
{
    // Each probe marks the body with its own attribute if it runs.
    const QString markup =
        "<script>document.body.setAttribute('data-ran-script','');document.title='ran'</script>"
        "<img src=\"no-such-picture.png\" "
        "onerror=\"document.body.setAttribute('data-ran-img','')\">"
        "<svg onload=\"document.body.setAttribute('data-ran-svg','')\"></svg>"
        "<iframe srcdoc=\"<script>parent.document.body.setAttribute('data-ran-frame','')"
        "</script>\"></iframe>"
        "<a id=\"jsLink\" href=\"javascript:document.body.setAttribute('data-ran-link','')\">x</a>";
    // The answer is empty only while the body has no attribute at all, so any probe that ran shows
    // up by name.
    const QString marks = "document.body.getAttributeNames().join(' ')";
    QWebEnginePage* page = browser_->view()->page();
    // The title is taken first, so the script probe that renames the document is caught too.
    const QString title = evaluate(page, "document.title").toString();
    ChangeHtmlElement(*browser_, "Matn", markup, true);
    // Clicking the javascript: link checks that following a link runs no script either.
    evaluate(page, "document.getElementById('jsLink').click()");
    // Half a second gives the picture error, the SVG load, the frame and the link time to fire
    // before the check.
    settle(500);
    QCOMPARE(evaluate(page, marks).toString(), QString());
    QCOMPARE(evaluate(page, "document.title").toString(), title);

    // The same probes on a page whose scripts are on do fire: the check above can fail.
    QWebEnginePage open;
    // The control page gets the template's file URL as its base, so it differs from the browser
    // under test only in its default settings.
    QSignalSpy loaded(&open, &QWebEnginePage::loadFinished);
    open.setHtml("<html><body></body></html>", QUrl::fromLocalFile(templatePath));
    QVERIFY(loaded.wait(10000));
    // Wrapping the markup in a JSON array and taking element 0 yields a correctly quoted script
    // string, whatever quotes the markup holds.
    evaluate(&open, "document.body.innerHTML = " +
                        QString::fromUtf8(QJsonDocument(QJsonArray{markup}).toJson()) + "[0]");
    // Only the picture probe is awaited: scripts inserted through innerHTML do not run in any
    // page, but an onerror handler does fire where scripts are on.
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(&open, marks).toString().contains("data-ran-img"), 5000);
}

void TestPageBrowser::nothingLoadsFromTheNetwork()
{
    // The loopback server receives any request the page makes; a pending connection means
    // something was fetched.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    // Four ways of fetching are tried at once: a picture, a stylesheet, a frame and a CSS
    // background.
    ChangeHtmlElement(*browser_, "Matn",
                      "<img src=\"" + base + "picture.png\"><link rel=\"stylesheet\" href=\"" +
                          base + "style.css\"><iframe src=\"" + base + "frame\"></iframe>" +
                          "<div style=\"background:url(" + base + "bg.png)\">x</div>",
                      true);
    // One second is given for any of the four requests to reach the server before the check.
    settle(1000);
    QVERIFY(!server.hasPendingConnections());

    // A page with the default policy does reach the server: the check above can fail.
    QWebEnginePage open;
    // The control page uses the server itself as its base and the default settings. Its request
    // must arrive within ten seconds.
    open.setHtml("<img src=\"" + base + "picture.png\">", QUrl(base));
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 10000);
}

// style is how the family reads back from the element's style. Names with blanks, digits or
// punctuation are quoted, with inner quotes escaped by a backslash. One-word names, the Persian
// one included, stay bare, and an empty name clears the property.
void TestPageBrowser::fontFamilyReachesThePage_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("style");
    QTest::newRow("blanks") << "Noto Naskh Arabic"
                            << "\"Noto Naskh Arabic\"";
    QTest::newRow("design's face") << "B Koodak"
                                   << "\"B Koodak\"";
    QTest::newRow("digit after blank") << "Font 3D"
                                       << "\"Font 3D\"";
    QTest::newRow("quote and comma") << "Odd \"Face\", Two"
                                     << "\"Odd \\\"Face\\\", Two\"";
    QTest::newRow("one word") << "Nazli"
                              << "Nazli";
    QTest::newRow("Persian name") << QStringLiteral("نازلی") << QStringLiteral("نازلی");
    QTest::newRow("empty clears") << ""
                                  << "";
}

void TestPageBrowser::fontFamilyReachesThePage()
{
    QFETCH(QString, family);
    QFETCH(QString, style);
    // A known family is set first, so every row is a change, and the empty row visibly removes
    // something.
    viewer::RefreshRicheditFont(*browser_, {"Nazli", "14"});
    viewer::RefreshRicheditFont(*browser_, {family, "14"});
    QCOMPARE(*browser_->styleProperty("MainBody", "font-family"), style);
    // The element's face is that family alone; an empty one gives the template's face back.
    const QString used =
        evaluate(browser_->view()->page(),
                 "getComputedStyle(document.getElementById('MainBody')).fontFamily")
            .toString();
    // With the family cleared, the computed face falls back to the template's own list, which
    // begins with "Noto Naskh Arabic".
    if (family.isEmpty())
        QVERIFY2(used.startsWith("\"Noto Naskh Arabic\""), qPrintable(used));
    else
        QCOMPARE(used, style);
}

// Sizes are given as typed text. Example: " +20" is parsed to 20 and written as "20pt". "-3" is
// passed on, the browser rejects it, and the 12pt set first stays.
void TestPageBrowser::fontSize_data()
{
    QTest::addColumn<QString>("sizeText");
    QTest::addColumn<QString>("expected");
    QTest::newRow("list item 45") << "45"
                                  << "45pt";
    QTest::newRow("start value") << "18"
                                 << "18pt";
    QTest::newRow("zero") << "0"
                          << "0pt";
    QTest::newRow("typed with sign and blanks") << " +20"
                                                << "20pt";
    // A negative size is handed over as it is; the browser refuses it and keeps the last one.
    QTest::newRow("negative") << "-3"
                              << "12pt";
}

void TestPageBrowser::fontSize()
{
    QFETCH(QString, sizeText);
    QFETCH(QString, expected);
    // 12 is set first, so the rejected negative size has a known value to leave in place.
    viewer::RefreshRicheditFont(*browser_, {"Nazli", "12"});
    viewer::RefreshRicheditFont(*browser_, {"Nazli", sizeText});
    QCOMPARE(*browser_->styleProperty("MainBody", "font-size"), expected);
    // The CSS name and the script property name must both be accepted by styleProperty and give
    // the same value.
    QCOMPARE(*browser_->styleProperty("MainBody", "fontSize"), expected);
}

// The family is applied before the size text is converted. After the conversion error the new
// family is in place, the size keeps the 16pt set before, and the bold flag in the failing call is
// never applied.
void TestPageBrowser::fractionalSizeFailsAfterTheFamily()
{
    viewer::RefreshRicheditFont(*browser_, {"Nazli", "16"});
    try {
        viewer::RefreshRicheditFont(*browser_, {"Noto Sans Arabic", "12.5", true});
        QFAIL("no conversion error");
    } catch (const viewer::ConvertError& e) {
        // The message, with its doubled single quotes, is compared exactly.
        QCOMPARE(e.message(), "''12.5'' is not a valid integer value");
    }
    QCOMPARE(*browser_->styleProperty("MainBody", "font-family"), "\"Noto Sans Arabic\"");
    QCOMPARE(*browser_->styleProperty("MainBody", "font-size"), "16pt");
    QCOMPARE(*browser_->styleProperty("MainBody", "font-weight"), QString());
}

// Each flag drives one property. Underline and strike-out share text-decoration-line, so turning
// both on gives "underline line-through".
void TestPageBrowser::styleFlags_data()
{
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("strikeOut");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("fontStyle");
    QTest::addColumn<QString>("decoration");
    QTest::newRow("none") << false << false << false << false << ""
                          << ""
                          << "";
    QTest::newRow("bold") << true << false << false << false << "bold"
                          << ""
                          << "";
    QTest::newRow("italic") << false << true << false << false << ""
                            << "italic"
                            << "";
    QTest::newRow("underline") << false << false << true << false << ""
                               << ""
                               << "underline";
    QTest::newRow("strike-out") << false << false << false << true << ""
                                << ""
                                << "line-through";
    QTest::newRow("all") << true << true << true << true << "bold"
                         << "italic"
                         << "underline line-through";
}

void TestPageBrowser::styleFlags()
{
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(bool, strikeOut);
    QFETCH(QString, weight);
    QFETCH(QString, fontStyle);
    QFETCH(QString, decoration);
    // All four flags are turned on first, so every row with a flag off must clear that property,
    // not merely leave it unset.
    viewer::RefreshRicheditFont(*browser_, {"Nazli", "18", true, true, true, true});
    viewer::RefreshRicheditFont(*browser_, {"Nazli", "18", bold, italic, underline, strikeOut});
    QCOMPARE(*browser_->styleProperty("MainBody", "font-weight"), weight);
    QCOMPARE(*browser_->styleProperty("MainBody", "font-style"), fontStyle);
    QCOMPARE(*browser_->styleProperty("MainBody", "text-decoration-line"), decoration);
    // Family and size stay as they were.
    QCOMPARE(*browser_->styleProperty("MainBody", "font-family"), "Nazli");
    QCOMPARE(*browser_->styleProperty("MainBody", "font-size"), "18pt");
}

void TestPageBrowser::operationsWaitForTheLoad()
{
    // Never shown. Navigate returns before the load is done, as the next check shows, and the
    // first operation waits for it.
    PageBrowser b;
    b.Navigate(templatePath);
    QVERIFY(!b.isLoaded());
    ChangeHtmlElement(b, "Title", "early", false);
    QVERIFY(b.isLoaded());
    QCOMPARE(*b.innerText("Title"), "early");
    // The page was never shown; its text still comes laid out, not run together.
    ChangeHtmlElement(b, "Matn", "<p>a</p><p>b</p>", true);
    // Even on a page that was never shown, two paragraphs read back with a blank line between
    // them.
    QCOMPARE(*b.innerText("Matn"), "a\n\nb");
}

// Each folder name holds characters that would break a path placed into a URL without escaping: a
// blank, Persian letters, #, %, ?, &, ; and quotes.
void TestPageBrowser::templateInAnyFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("blank") << "Program Files";
    QTest::newRow("Persian") << QStringLiteral("مجله کاورش");
    QTest::newRow("URL characters") << "a#b%20c?d&e;f";
    QTest::newRow("quote") << "it's \"here\"";
}

void TestPageBrowser::templateInAnyFolder()
{
    QFETCH(QString, folder);
    // mkpath creates the folder and its Htm subfolder in one call.
    QVERIFY(QDir(dir_.path()).mkpath(folder + "/Htm"));
    const QString path = dir_.path() + "/" + folder + "/Htm/Paper.htm";
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(path);
    QVERIFY(QFile::copy(templatePath, path));
    PageBrowser b;
    b.Navigate(path);
    QVERIFY(b.setInnerText("Title", "found"));
    QCOMPARE(*b.innerText("Title"), "found");
}

// The template path does not exist. Each operation must throw PageError quoting the full path.
void TestPageBrowser::missingTemplateIsNamed()
{
    const QString missing = dir_.filePath("Htm/Paper.htm");
    PageBrowser b;
    b.Navigate(missing);
    // Two attempts show that the failure repeats with the same message, rather than being reported
    // only once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            b.hasElement("MainBody");
            QFAIL("no page error");
        } catch (const PageError& e) {
            QVERIFY2(e.message().contains("\"" + missing + "\""), qPrintable(e.message()));
        }
    }
}

void TestPageBrowser::timeLimits()
{
    PageBrowser b;
    // With nothing navigated, an operation throws PageError instead of waiting.
    QVERIFY_THROWS_EXCEPTION(PageError, b.hasElement("MainBody"));
    // A load that cannot finish in time is reported, not waited for without end.
    b.setTimeout(1);
    b.Navigate(templatePath);
    try {
        b.hasElement("MainBody");
        QFAIL("no page error");
    } catch (const PageError& e) {
        QVERIFY2(e.message().contains("did not finish loading"), qPrintable(e.message()));
    }
    // So is an answer that comes too late; it is dropped when it comes.
    b.setTimeout(10000);
    // With a ten-second limit the same load completes, so the earlier failure left the browser
    // usable.
    QVERIFY(b.hasElement("MainBody"));
    // A limit of 0 makes the wait for the answer give up at once, while the command itself still
    // reaches the page.
    b.setTimeout(0);
    try {
        b.setInnerText("Title", "late");
        QFAIL("no page error");
    } catch (const PageError& e) {
        QVERIFY2(e.message().contains("did not answer"), qPrintable(e.message()));
    }
    b.setTimeout(10000);
    // After 200 ms the dropped call has taken effect: "late" is in the Title even though its
    // answer was thrown away.
    settle(200);
    QCOMPARE(*b.innerText("Title"), "late");
}

void TestPageBrowser::focusNeedsAVisiblePage()
{
    // Loaded but never shown, so focusing must fail with this exact message.
    PageBrowser hidden;
    hidden.Navigate(templatePath);
    QVERIFY(hidden.hasElement("MainBody"));
    try {
        hidden.focusPage();
        QFAIL("no page error");
    } catch (const PageError& e) {
        QCOMPARE(e.message(), "Cannot focus a disabled or invisible window");
    }
    // A shown but disabled browser must also refuse focus.
    browser_->setEnabled(false);
    QVERIFY_THROWS_EXCEPTION(PageError, browser_->focusPage());
    browser_->setEnabled(true);
    // The window is activated first, because focus only moves within an active window.
    browser_->activateWindow();
    browser_->focusPage();
    // Focus arrives through events, so the check retries. Either the view or its input widget may
    // hold it.
    QTRY_VERIFY(browser_->view()->hasFocus() ||
                (browser_->inputWidget() && browser_->inputWidget()->hasFocus()));
}

void TestPageBrowser::clickedLinkOpensOutside()
{
    UrlCollector collector;
    // Opening an https address now calls collector.open instead of the desktop, so the test sees
    // what would have been opened.
    QDesktopServices::setUrlHandler("https", &collector, "open");
    ChangeHtmlElement(*browser_, "Title", "stays", false);
    // The link is given a fixed 200×60 box, so its centre is a definite point inside it.
    ChangeHtmlElement(*browser_, "Matn",
                      "<a id=\"out\" href=\"https://example.org/page\" "
                      "style=\"display:inline-block;width:200px;height:60px\">link</a>",
                      true);
    // The centre comes from getBoundingClientRect in page pixels and is used as a point on the
    // input widget.
    const QVariantList rect =
        evaluate(browser_->view()->page(), "(function(){var r=document.getElementById('out')"
                                           ".getBoundingClientRect();"
                                           "return [r.left+r.width/2, r.top+r.height/2];})()")
            .toList();
    QCOMPARE(rect.size(), 2);
    // The input widget appears only once the view has created it, so the check retries.
    QTRY_VERIFY(browser_->inputWidget());
    const QPoint at(qRound(rect[0].toDouble()), qRound(rect[1].toDouble()));
    QTest::mouseClick(browser_->inputWidget(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(collector.urls, QList<QUrl>{QUrl("https://example.org/page")});
    // The handler is removed so later tests do not send addresses to a collector that no longer
    // exists.
    QDesktopServices::unsetUrlHandler("https");
    // The view must still show the template, and the Title must keep its text, so the click opened
    // the link outside without navigating the page.
    QCOMPARE(browser_->view()->url(), QUrl::fromLocalFile(templatePath));
    QCOMPARE(*browser_->innerText("Title"), "stays");
}

void TestPageBrowser::contextMenuFitsAReadOnlyPage()
{
    // As in clickedLinkOpensOutside, the input widget may not exist at once.
    QTRY_VERIFY(browser_->inputWidget());
    QWidget* input = browser_->inputWidget();
    const QPoint at(100, 100);
    // The toolkit's own requests (after a right press, for the menu key) pass the page by: the
    // menu is the page's to ask for.
    for (const auto reason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
        // Both kinds of request are sent straight to the input widget. After half a second no
        // popup may be open.
        QContextMenuEvent request(reason, at, input->mapToGlobal(at));
        QApplication::sendEvent(input, &request);
    }
    settle(500);
    QVERIFY(!QApplication::activePopupWidget());

    // A right click that reaches the page (the application keeps them away; the menu key does
    // reach it) opens the page's menu: copy and select all, no navigation, no page source.
    QTest::mouseClick(input, Qt::RightButton, {}, at);
    // The popup appears through events, so its arrival is awaited.
    QTRY_VERIFY(QApplication::activePopupWidget());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QWebEngineView* view = browser_->view();
    // The menu must hold exactly Copy and Select All, in that order.
    QCOMPARE(menu->actions(), (QList<QAction*>{view->pageAction(QWebEnginePage::Copy),
                                               view->pageAction(QWebEnginePage::SelectAll)}));
    // Closed so the popup does not stay open into later tests.
    menu->close();
}

// The renderer of a fresh page is killed outright with SIGKILL. The browser must then answer or
// fail quickly, and end up with the template reloaded.
void TestPageBrowser::recoversFromARendererCrash()
{
    PageBrowser b;
    b.Navigate(templatePath);
    ChangeHtmlElement(b, "Title", "before", false);
    const qint64 pid = b.view()->page()->renderProcessPid();
    QVERIFY(pid > 0);
    QVERIFY(::kill(pid_t(pid), SIGKILL) == 0);
    // The next operations fail at once or find the template loaded again; none hangs.
    QElapsedTimer clock;
    clock.start();
    bool recovered = false;
    // At most three attempts are made. Each either throws PageError saying the page "stopped
    // working" or answers true once the page is back.
    for (int attempt = 0; attempt < 3 && !recovered; ++attempt) {
        try {
            recovered = b.hasElement("MainBody");
        } catch (const PageError& e) {
            QVERIFY2(e.message().contains("stopped working"), qPrintable(e.message()));
        }
    }
    QVERIFY(recovered);
    // The whole recovery must take less than one time limit of the browser.
    QVERIFY2(clock.elapsed() < b.timeout(), qPrintable(QString::number(clock.elapsed())));
    // An empty Title shows the template was loaded afresh, and the "before" text is gone.
    QCOMPARE(*b.innerText("Title"), QString());
    // A different renderer pid confirms that a new render process serves the page.
    QVERIFY(b.view()->page()->renderProcessPid() != pid);
}

void TestPageBrowser::printsToPdfWithText()
{
    ChangeHtmlElement(*browser_, "Title", "KavreshTitle", false);
    // 400 repeats make the article longer than one page. The Latin markers can be found in the
    // extracted text regardless of how the Persian is shaped.
    ChangeHtmlElement(*browser_, "Matn",
                      QStringLiteral("PrintedMarker<br>\n") +
                          QString(QStringLiteral("متن مقاله برای چاپ. ")).repeated(400),
                      true);
    const QString pdf = dir_.filePath("article.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    browser_->printTo(&printer);
    QProcess text;
    // pdftotext with "-" writes the text to standard output and ends each page with a form feed.
    // Two or more form feeds therefore mean at least two pages.
    text.start("pdftotext", {pdf, "-"});
    QVERIFY(text.waitForFinished(30000));
    QCOMPARE(text.exitCode(), 0);
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(out.contains("KavreshTitle") && out.contains("PrintedMarker"), qPrintable(out));
    QVERIFY2(out.count('\f') >= 2, "a long article fills more than one page");
}

void TestPageBrowser::printsIntoPreview()
{
    // 200 lines of text, enough to need more than one preview page.
    ChangeHtmlElement(*browser_, "Matn", QString("Preview line<br>\n").repeated(200), true);
    QPrinter printer;
    QPrintPreviewWidget preview(&printer);
    int calls = 0;
    // The preview asks for painting through this signal. Each request prints the shared browser
    // onto the printer it is given.
    connect(&preview, &QPrintPreviewWidget::paintRequested, this, [&](QPrinter* p) {
        ++calls;
        browser_->printTo(p);
    });
    // updatePreview must ask for painting exactly once, and the result must reach at least two
    // pages.
    preview.updatePreview();
    QCOMPARE(calls, 1);
    QVERIFY2(preview.pageCount() >= 2, qPrintable(QString::number(preview.pageCount())));
}

// Creates the application the widgets and web views need, then runs every private slot as a test,
// in the order they are declared.
QTEST_MAIN(TestPageBrowser)
#include "TestPageBrowser.moc"

// SPDX-License-Identifier: GPL-3.0-or-later

#include "viewer/AccessibleLeftovers.h"
#include "viewer/ArticleMarkup.h"
#include "viewer/ConvertError.h"
#include "viewer/NavigationPolicy.h"
#include "viewer/StrToInt.h"

#include <QAccessibleObject>
#include <QPointer>
#include <QTest>
#include <QTimer>

using viewer::NavigationDecision;

class TestViewerText final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void markup_data();
    void markup();
    void strToInt_data();
    void strToInt();
    void strToIntRejects_data();
    void strToIntRejects();
    void navigation_data();
    void navigation();
    void accessibleLeftovers();
};

void TestViewerText::markup_data()
{
    // Each row pairs article text with the markup articleTextToMarkup must produce for it.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no breaks") << "سلام"
                               << "سلام";
    // CRLF becomes "<br>" followed by the LF, while a bare LF is left alone.
    QTest::newRow("CRLF") << "a\r\nb"
                          << "a<br>\nb";
    QTest::newRow("empty line between paragraphs") << "a\r\n\r\nb"
                                                   << "a<br>\n<br>\nb";
    QTest::newRow("bare LF stays") << "a\nb"
                                   << "a\nb";
    // The CR rows fit one rule: each CR turns into "<br>", then each adjacent pair of breaks folds
    // into one, left to right. So two CRs give one break, three give two, four give two and five
    // give three.
    QTest::newRow("two CR") << "a\r\rb"
                            << "a<br>b";
    QTest::newRow("three CR") << "a\r\r\rb"
                              << "a<br><br>b";
    QTest::newRow("four CR") << "a\r\r\r\rb"
                             << "a<br><br>b";
    QTest::newRow("five CR") << "a\r\r\r\r\rb"
                             << "a<br><br><br>b";
    // Breaks already stored in the text fold the same way, including when one meets a CR.
    QTest::newRow("stored double break") << "a<br><br>b"
                                         << "a<br>b";
    QTest::newRow("stored break meets CR") << "a<br>\rb"
                                           << "a<br>b";
    // Only lower-case "<br>" folds; other markup and ampersands pass through unescaped.
    QTest::newRow("upper-case break untouched") << "a<BR><BR>b"
                                                << "a<BR><BR>b";
    QTest::newRow("markup not escaped") << "<b>x</b> & <i>\r"
                                        << "<b>x</b> & <i><br>";
}

void TestViewerText::markup()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(viewer::articleTextToMarkup(text), expected);
}

void TestViewerText::strToInt_data()
{
    // The accepted forms are a sign, leading blanks and leading zeros, across the whole 32-bit int
    // range.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("list item") << "45" << 45;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-3" << -3;
    QTest::newRow("plus") << "+8" << 8;
    QTest::newRow("leading blanks") << "  \t12" << 12;
    QTest::newRow("leading zeros") << "0018" << 18;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    // The smallest value is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // an int, so negating it would not give an int.
    QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
}

void TestViewerText::strToInt()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(viewer::StrToInt(text), expected);
}

void TestViewerText::strToIntRejects_data()
{
    // Each of these must throw ConvertError: trailing or inner blanks, a sign with no digits,
    // doubled signs, fractions, values one past either end of the range or far beyond it,
    // non-ASCII digits and hexadecimal.
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks only") << "   ";
    QTest::newRow("sign only") << "-";
    QTest::newRow("letters") << "abc";
    QTest::newRow("fraction") << "12.5";
    QTest::newRow("trailing blank") << "12 ";
    QTest::newRow("inner blank") << "1 2";
    QTest::newRow("two signs") << "+-1";
    QTest::newRow("above range") << "2147483648";
    QTest::newRow("below range") << "-2147483649";
    QTest::newRow("far above range") << "99999999999999999999999";
    QTest::newRow("Persian digits") << QStringLiteral("۱۲");
    QTest::newRow("hexadecimal") << "0x10";
}

void TestViewerText::strToIntRejects()
{
    QFETCH(QString, text);
    try {
        viewer::StrToInt(text);
        // Reaching this line means StrToInt returned instead of throwing.
        QFAIL("no conversion error");
    } catch (const viewer::ConvertError& e) {
        // The message wraps the input in two apostrophes on each side, and what() gives the same
        // text as UTF-8.
        QCOMPARE(e.message(), "''" + text + "'' is not a valid integer value");
        QCOMPARE(QString::fromUtf8(e.what()), e.message());
    }
}

void TestViewerText::navigation_data()
{
    // Each row is a target URL, a navigation type carried as an int, whether the main frame asks,
    // and the decision expected against the template page.
    QTest::addColumn<QUrl>("target");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("mainFrame");
    QTest::addColumn<NavigationDecision>("expected");
    const QUrl page = QUrl::fromLocalFile("/opt/kavresh/Htm/Paper.htm");
    const QUrl other = QUrl::fromLocalFile("/opt/kavresh/Htm/Other.htm");
    const int typed = QWebEnginePage::NavigationTypeTyped;
    const int link = QWebEnginePage::NavigationTypeLinkClicked;
    // In the main frame the template itself loads when typed or reloaded, but another local file
    // typed there is ignored.
    QTest::newRow("template loads") << page << typed << true << NavigationDecision::Load;
    QTest::newRow("template reloads")
        << page << int(QWebEnginePage::NavigationTypeReload) << true << NavigationDecision::Load;
    QTest::newRow("other file typed") << other << typed << true << NavigationDecision::Ignore;
    // Clicked http, https and mailto links are opened outside rather than loaded.
    QTest::newRow("web link") << QUrl("https://example.org/a") << link << true
                              << NavigationDecision::OpenOutside;
    QTest::newRow("plain web link")
        << QUrl("http://example.org/") << link << true << NavigationDecision::OpenOutside;
    QTest::newRow("mail link") << QUrl("mailto:editor@example.org") << link << true
                               << NavigationDecision::OpenOutside;
    // A clicked anchor inside the template loads, while a clicked link to any local file, the
    // template included, is ignored.
    QTest::newRow("anchor in page")
        << QUrl(page.toString() + "#Matn") << link << true << NavigationDecision::Load;
    QTest::newRow("link to a local file") << other << link << true << NavigationDecision::Ignore;
    QTest::newRow("link to the template itself")
        << page << link << true << NavigationDecision::Ignore;
    // Clicks on other schemes, form submissions, back and forward moves, and redirects are all
    // ignored, even when they point to the web.
    QTest::newRow("unknown scheme")
        << QUrl("smb://host/share") << link << true << NavigationDecision::Ignore;
    QTest::newRow("form") << QUrl("https://example.org/form")
                          << int(QWebEnginePage::NavigationTypeFormSubmitted) << true
                          << NavigationDecision::Ignore;
    QTest::newRow("history") << page << int(QWebEnginePage::NavigationTypeBackForward) << true
                             << NavigationDecision::Ignore;
    QTest::newRow("redirect") << QUrl("https://example.org/")
                              << int(QWebEnginePage::NavigationTypeRedirect) << true
                              << NavigationDecision::Ignore;
    // Subframes are ignored whatever the target, except about:blank with the Other type, which
    // loads.
    QTest::newRow("frame to the web")
        << QUrl("https://example.org/") << link << false << NavigationDecision::Ignore;
    QTest::newRow("frame to a file") << other << typed << false << NavigationDecision::Ignore;
    QTest::newRow("blank frame") << QUrl("about:blank") << int(QWebEnginePage::NavigationTypeOther)
                                 << false << NavigationDecision::Load;
}

void TestViewerText::navigation()
{
    QFETCH(QUrl, target);
    QFETCH(int, type);
    QFETCH(bool, mainFrame);
    QFETCH(NavigationDecision, expected);
    // The last argument is the template, the same URL as page in the data.
    QCOMPARE(viewer::decideNavigation(target, QWebEnginePage::NavigationType(type), mainFrame,
                                      QUrl::fromLocalFile("/opt/kavresh/Htm/Paper.htm")),
             expected);
}

namespace {

// An accessible interface as the page engine gives a node of the page's tree.
class NodeInterface final : public QAccessibleObject
{
public:
    using QAccessibleObject::QAccessibleObject;
    // These seven overrides are the functions QAccessibleObject leaves abstract. Each gives an
    // empty answer, since the test needs only an object with a registered interface.
    QAccessibleInterface* parent() const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override { return {}; }
};

} // namespace

void TestViewerText::accessibleLeftovers()
{
    // The view is of a class of its own; below it, each node's bare object, registered with
    // an interface while the node lives and unregistered when it goes, as the engine does.
    QTimer view;
    QHash<QString, QObject*> nodes;
    QHash<QString, QAccessibleInterface*> interfaces;
    // node makes a bare QObject under parent and registers an interface for it. A node that is not
    // alive has its interface deleted at once, leaving the object without one; a live node's
    // interface is kept for the final check.
    auto node = [&](const QString& name, QObject* parent, bool alive) {
        auto* o = new QObject(parent);
        nodes.insert(name, o);
        // registerAccessibleInterface returns the Id by which the interface is later fetched or
        // deleted.
        const QAccessible::Id id = QAccessible::registerAccessibleInterface(new NodeInterface(o));
        if (alive)
            interfaces.insert(name, QAccessible::accessibleInterface(id));
        else
            QAccessible::deleteAccessibleInterface(id);
        return o;
    };
    QObject* root = node("root", &view, true);
    QObject* a = node("a", root, false); // gone, and all below it: removed
    node("a1", a, false);
    node("a2", node("a3", a, false), false);
    QObject* b = node("b", root, false); // gone, but a node below it lives: kept
    node("b1", b, true);
    QObject* c = node("c", root, true); // lives: kept, its gone subtree removed
    node("c2", node("c1", c, false), false);
    node("d", &view, false);        // a gone node right under the view: removed
    // The node e under this QTimer counts as below another class and is left alone, although its
    // own interface is gone.
    auto* other = new QTimer(root); // another class, and what is below it: kept
    node("e", other, false);

    // A QPointer turns null when its object is deleted, so the watched map shows which nodes
    // removeAccessibleLeftovers deleted.
    QHash<QString, QPointer<QObject>> watched;
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it)
        watched.insert(it.key(), it.value());
    QPointer<QObject> otherWatched = other;

    // Seven nodes go: a with a1, a2 and a3, c's subtree c1 and c2, and d. b stays because b1
    // lives, and e stays under the other class.
    QCOMPARE(viewer::removeAccessibleLeftovers(&view), 7);
    const QStringList removed{"a", "a1", "a2", "a3", "c1", "c2", "d"};
    // Each pointer must be null exactly when its name is in removed.
    for (auto it = watched.cbegin(); it != watched.cend(); ++it)
        QVERIFY2(it.value().isNull() == removed.contains(it.key()), qPrintable(it.key()));
    QVERIFY(otherWatched);
    // Nodes that are still alive keep the very interface registered for them at the start.
    for (auto it = interfaces.cbegin(); it != interfaces.cend(); ++it)
        QCOMPARE(QAccessible::queryAccessibleInterface(nodes.value(it.key())), it.value());
    // A second pass finds nothing left to remove.
    QCOMPARE(viewer::removeAccessibleLeftovers(&view), 0);
}

// No application object is built here; these tests run without one.
QTEST_APPLESS_MAIN(TestViewerText)
#include "TestViewerText.moc"

// SPDX-License-Identifier: GPL-3.0-or-later

#include "viewer/ArticleMarkup.h"
#include "viewer/ConvertError.h"
#include "viewer/NavigationPolicy.h"
#include "viewer/StrToInt.h"

#include <QTest>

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
};

void TestViewerText::markup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no breaks") << "سلام"
                               << "سلام";
    QTest::newRow("CRLF") << "a\r\nb"
                          << "a<br>\nb";
    QTest::newRow("empty line between paragraphs") << "a\r\n\r\nb"
                                                   << "a<br>\n<br>\nb";
    QTest::newRow("bare LF stays") << "a\nb"
                                   << "a\nb";
    QTest::newRow("two CR") << "a\r\rb"
                            << "a<br>b";
    QTest::newRow("three CR") << "a\r\r\rb"
                              << "a<br><br>b";
    QTest::newRow("four CR") << "a\r\r\r\rb"
                             << "a<br><br>b";
    QTest::newRow("five CR") << "a\r\r\r\r\rb"
                             << "a<br><br><br>b";
    QTest::newRow("stored double break") << "a<br><br>b"
                                         << "a<br>b";
    QTest::newRow("stored break meets CR") << "a<br>\rb"
                                           << "a<br>b";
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
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("list item") << "45" << 45;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-3" << -3;
    QTest::newRow("plus") << "+8" << 8;
    QTest::newRow("leading blanks") << "  \t12" << 12;
    QTest::newRow("leading zeros") << "0018" << 18;
    QTest::newRow("largest") << "2147483647" << 2147483647;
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
        QFAIL("no conversion error");
    } catch (const viewer::ConvertError& e) {
        QCOMPARE(e.message(), "''" + text + "'' is not a valid integer value");
        QCOMPARE(QString::fromUtf8(e.what()), e.message());
    }
}

void TestViewerText::navigation_data()
{
    QTest::addColumn<QUrl>("target");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("mainFrame");
    QTest::addColumn<NavigationDecision>("expected");
    const QUrl page = QUrl::fromLocalFile("/opt/kavresh/Htm/Paper.htm");
    const QUrl other = QUrl::fromLocalFile("/opt/kavresh/Htm/Other.htm");
    const int typed = QWebEnginePage::NavigationTypeTyped;
    const int link = QWebEnginePage::NavigationTypeLinkClicked;
    QTest::newRow("template loads") << page << typed << true << NavigationDecision::Load;
    QTest::newRow("template reloads")
        << page << int(QWebEnginePage::NavigationTypeReload) << true << NavigationDecision::Load;
    QTest::newRow("other file typed") << other << typed << true << NavigationDecision::Ignore;
    QTest::newRow("web link") << QUrl("https://example.org/a") << link << true
                              << NavigationDecision::OpenOutside;
    QTest::newRow("plain web link")
        << QUrl("http://example.org/") << link << true << NavigationDecision::OpenOutside;
    QTest::newRow("mail link") << QUrl("mailto:editor@example.org") << link << true
                               << NavigationDecision::OpenOutside;
    QTest::newRow("anchor in page")
        << QUrl(page.toString() + "#Matn") << link << true << NavigationDecision::Load;
    QTest::newRow("link to a local file") << other << link << true << NavigationDecision::Ignore;
    QTest::newRow("link to the template itself")
        << page << link << true << NavigationDecision::Ignore;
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
    QCOMPARE(viewer::decideNavigation(target, QWebEnginePage::NavigationType(type), mainFrame,
                                      QUrl::fromLocalFile("/opt/kavresh/Htm/Paper.htm")),
             expected);
}

QTEST_APPLESS_MAIN(TestViewerText)
#include "TestViewerText.moc"

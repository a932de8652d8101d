// SPDX-License-Identifier: GPL-3.0-or-later
// Times what selecting an article does to the page: title and author as text, the converted
// article text as markup, then the reading font. Prints the median over repeated runs, once
// for the page holding the article and once including its layout. With --client, as when
// assistive technology is attached (run on an X server with QT_QPA_PLATFORM=xcb and
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 inside dbus-run-session): the article is laid out whole
// and its shown text read for the page's document (viewer/PageReading.h), timed until that
// text is there too.
//
//   bench_viewer_select [--kb=SIZE] [--client [--no-reading]] [runs] [corpus] [template]

#include "viewer/ArticleMarkup.h"
#include "viewer/ChangeHtmlElement.h"
#include "viewer/PageBrowser.h"
#include "viewer/PageReading.h"
#include "viewer/ReadingFont.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

struct Article
{
    QString title;
    QString author;
    QString text;
};

// Articles of at least `bytes` of UTF-8 text, each made of corpus texts one after another,
// starting at different files so that no two are alike.
std::vector<Article> makeArticles(const QString& corpus, int count, qsizetype bytes)
{
    const QStringList files =
        QDir(corpus).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    std::vector<Article> articles;
    if (files.isEmpty())
        return articles;
    for (int i = 0; i < count; ++i) {
        Article a;
        for (qsizetype f = i * 7; a.text.toUtf8().size() < bytes; ++f) {
            QFile file(QDir(corpus).filePath(files[f % files.size()]));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString content = QString::fromUtf8(file.readAll());
            const QStringList head =
                content.section(QStringLiteral("\r\n"), 0, 1).split(QStringLiteral("\r\n"));
            if (a.title.isEmpty()) {
                a.title = head.value(0).trimmed();
                a.author = head.value(1).trimmed();
            }
            a.text += content.section(QStringLiteral("\r\n"), 3) + QStringLiteral("\r\n");
        }
        // Cut to the size asked for, on a character boundary.
        while (a.text.toUtf8().size() > bytes)
            a.text.chop(std::max<qsizetype>(1, (a.text.toUtf8().size() - bytes) / 2));
        articles.push_back(a);
    }
    return articles;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Forces the page to lay out what it holds.
void layOut(QWebEnginePage* page)
{
    QEventLoop loop;
    page->runJavaScript(QStringLiteral("document.body.scrollHeight"),
                        QWebEngineScript::ApplicationWorld, [&](const QVariant&) { loop.quit(); });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

QString cpuName()
{
    QFile cpu(QStringLiteral("/proc/cpuinfo"));
    if (cpu.open(QIODevice::ReadOnly))
        for (const QByteArray& line : cpu.readAll().split('\n'))
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
    return QSysInfo::currentCpuArchitecture();
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    qsizetype kilobytes = 50;
    bool client = false;
    bool readText = true;
    for (auto it = args.begin(); it != args.end();) {
        if (it->startsWith(QLatin1String("--kb=")))
            kilobytes = std::max(1, it->mid(5).toInt());
        else if (*it == QLatin1String("--client"))
            client = true;
        else if (*it == QLatin1String("--no-reading"))
            readText = false;
        else {
            ++it;
            continue;
        }
        it = args.erase(it);
    }
    const int runs = args.size() > 0 ? std::max(1, args[0].toInt()) : 20;
    const QString corpus =
        args.size() > 1 ? args[1] : QStringLiteral(KAVRESH_SHARED_DIR "/corpus/classical");
    const std::vector<Article> articles = makeArticles(corpus, 4, kilobytes * 1024);
    if (articles.empty()) {
        std::fprintf(stderr, "no corpus texts in %s\n", qPrintable(corpus));
        return 1;
    }

    viewer::PageBrowser browser;
    browser.resize(1000, 700);
    browser.show();
    browser.Navigate(args.size() > 2 ? args[2] : QStringLiteral(KAVRESH_PAGE_TEMPLATE));
    // --no-reading: the page's text is not read for its document, to tell that cost apart.
    if (readText)
        browser.setReadingElements(
            {QStringLiteral("Title"), QStringLiteral("Autor"), QStringLiteral("Matn")});
    browser.hasElement(QStringLiteral("MainBody")); // waits for the template
    // The bridge to the bus comes up a moment after the application.
    QElapsedTimer waited;
    for (waited.start(); client && !QAccessible::isActive() && waited.elapsed() < 15000;)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (client && !QAccessible::isActive()) {
        std::fprintf(stderr, "--client: no accessibility bus (run it on an X server with "
                             "QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 inside "
                             "dbus-run-session)\n");
        return 1;
    }

    const viewer::ReadingFont font{QStringLiteral("Noto Naskh Arabic"), QStringLiteral("18")};
    const auto select = [&](const Article& a) {
        viewer::ChangeHtmlElement(browser, QStringLiteral("Title"), a.title, false);
        viewer::ChangeHtmlElement(browser, QStringLiteral("Autor"), a.author, false);
        viewer::ChangeHtmlElement(browser, QStringLiteral("Matn"),
                                  viewer::articleTextToMarkup(a.text), true);
        viewer::RefreshRicheditFont(browser, font);
    };
    for (const Article& a : articles) // warm up
        select(a);

    std::vector<double> held;
    std::vector<double> laidOut;
    std::vector<double> read;
    QElapsedTimer clock;
    for (int i = 0; i < runs; ++i) {
        const Article& a = articles[i % articles.size()];
        clock.start();
        select(a);
        held.push_back(clock.nsecsElapsed() / 1e6);
        layOut(browser.view()->page());
        laidOut.push_back(clock.nsecsElapsed() / 1e6);
        if (client && !browser.reading()->text().isEmpty()) {
            // Until the page's document tells this article's text.
            const QString end = a.text.trimmed().right(40).simplified();
            while (!browser.reading()->text().simplified().endsWith(end) && clock.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            read.push_back(clock.nsecsElapsed() / 1e6);
        }
        // Let the page paint between selections, as a reader's would.
        QEventLoop pause;
        QTimer::singleShot(50, &pause, &QEventLoop::quit);
        pause.exec();
    }

    std::printf("machine: %s, %d cores, %s, Qt %s, platform %s\n", qPrintable(cpuName()),
                QThread::idealThreadCount(), qPrintable(QSysInfo::prettyProductName()), qVersion(),
                qPrintable(QGuiApplication::platformName()));
    std::printf("assistive technology %s\n", client ? "attached" : "not attached");
    std::printf("article: %lld bytes of UTF-8 text (%lld characters of markup), %d runs\n",
                static_cast<long long>(articles[0].text.toUtf8().size()),
                static_cast<long long>(viewer::articleTextToMarkup(articles[0].text).size()), runs);
    std::printf("select article, page holds it:  median %.2f ms (min %.2f, max %.2f)\n",
                median(held), *std::min_element(held.begin(), held.end()),
                *std::max_element(held.begin(), held.end()));
    std::printf("select article and lay it out:   median %.2f ms (min %.2f, max %.2f)\n",
                median(laidOut), *std::min_element(laidOut.begin(), laidOut.end()),
                *std::max_element(laidOut.begin(), laidOut.end()));
    if (!read.empty())
        std::printf("select article, its text read:  median %.2f ms (min %.2f, max %.2f)\n",
                    median(read), *std::min_element(read.begin(), read.end()),
                    *std::max_element(read.begin(), read.end()));
    return 0;
}

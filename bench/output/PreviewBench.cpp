// SPDX-License-Identifier: GPL-3.0-or-later
// The print preview of a long article (about 500 pages at the template's paper): the time
// from the command to the first page drawn and to all pages ready, and the memory the program holds
// on top of what it held before, while paging through every page. Memory is counted for this
// process and for all of it, the page's web engine processes included.
//
//   kavresh-preview-bench [copies of the article = 180]
#include "output/PdfPagesView.h"
#include "output/PrintPreview.h"
#include "viewer/PageBrowser.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPdfDocument>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// Resident kB of a process, 0 when it is gone.
qint64 residentKb(const QString& pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

QString parentOf(const QString& pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // pid (name) state ppid: the name may hold spaces, so read after its closing bracket.
    return QString::fromLatin1(text.mid(text.lastIndexOf(')') + 2).split(' ').value(1));
}

// This process alone, and with all its descendants.
QPair<qint64, qint64> memoryKb()
{
    const QString self = QString::number(::getpid());
    qint64 total = residentKb(self);
    const QStringList all = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : all) {
        if (pid.toLongLong() <= 0 || pid == self)
            continue;
        for (QString p = parentOf(pid);
             !p.isEmpty() && p != QStringLiteral("0") && p != QStringLiteral("1"); p = parentOf(p))
            if (p == self) {
                total += residentKb(pid);
                break;
            }
    }
    return {residentKb(self), total};
}

} // namespace

int main(int argc, char** argv)
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    const int copies = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 180;
    QFile article(
        QStringLiteral(KAVRESH_SHARED_DIR "/corpus/classical/0011_beyhaghi_tarikh_jeld6_sh28.txt"));
    if (!article.open(QIODevice::ReadOnly))
        return 1;
    const QStringList lines = QString::fromUtf8(article.readAll())
                                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                  .split('\n');
    QString once = lines.mid(3).join(QStringLiteral("<br>")).toHtmlEscaped();
    once.replace(QStringLiteral("&lt;br&gt;"), QStringLiteral("<br>"));
    once.replace(QStringLiteral("حسنک"),
                 QStringLiteral("<span class=\"styleSearchSelected1\">حسنک</span>"));
    QString body;
    for (int i = 0; i < copies; ++i)
        body += once + QStringLiteral("<br>");

    viewer::PageBrowser page;
    page.resize(1000, 800);
    page.show();
    page.Navigate(QStringLiteral(KAVRESH_PAGE_TEMPLATE));
    page.setTimeout(600000);
    page.setInnerText(QStringLiteral("Title"), lines.at(0));
    page.setInnerText(QStringLiteral("Autor"), lines.at(1));
    page.setInnerHtml(QStringLiteral("Matn"), body);
    page.innerText(QStringLiteral("Title")); // the new text laid out
    {
        // The page's own work after the text is set (painting it) is not the preview's.
        QEventLoop settle;
        QTimer::singleShot(500, &settle, &QEventLoop::quit);
        settle.exec();
    }
    const auto before = memoryKb();

    std::printf("machine: %d cores, %s; load when started: %s\n", QThread::idealThreadCount(),
                qPrintable(QSysInfo::prettyProductName()),
                [] {
                    QFile load(QStringLiteral("/proc/loadavg"));
                    return load.open(QIODevice::ReadOnly) ? load.readAll().trimmed()
                                                          : QByteArray("?");
                }()
                    .constData());
    std::printf("article: %d copies of a %lld-character text, %lld characters of markup\n", copies,
                static_cast<long long>(once.size()), static_cast<long long>(body.size()));
    std::fflush(stdout);

    QElapsedTimer clock;
    qint64 firstPageMs = -1, wholeMs = -1;
    int pages = 0, openingPages = 0;
    qint64 peakSelf = 0, peakAll = 0;
    qsizetype peakCache = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(top);
            if (!dialog || dialog->objectName() != QStringLiteral("PrintPreview") ||
                !dialog->isVisible())
                continue;
            auto* view = dialog->findChild<output::PdfPagesView*>();
            if (!view || view->pagesDrawn() == 0)
                continue;
            if (firstPageMs < 0) {
                firstPageMs = clock.elapsed();
                openingPages = view->showsPreparing() ? view->shownPages() : 0;
            }
            // The whole document takes the opening's place; then page through all of it.
            if (view->showsPreparing())
                continue;
            poll.stop();
            wholeMs = clock.elapsed();
            pages = view->document()->pageCount();
            for (int i = 0; i < pages; ++i) {
                view->scrollToPage(i);
                view->viewport()->repaint();
                QApplication::processEvents();
                if (i % 10 == 0 || i == pages - 1) {
                    const auto now = memoryKb();
                    peakSelf = std::max(peakSelf, now.first);
                    peakAll = std::max(peakAll, now.second);
                    peakCache = std::max(peakCache, view->cachedBytes());
                }
            }
            dialog->accept();
        }
    });
    poll.start(5);
    clock.start();
    try {
        output::showPrintPreview(page, nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "preview failed: %s\n", e.what());
        return 1;
    }
    std::printf("pages: %d (shown first from the opening: %d)\n", pages, openingPages);
    std::printf("first page drawn after %lld ms (target < 1000 ms); all pages ready after %lld "
                "ms; ratio first/all %.3f\n",
                static_cast<long long>(firstPageMs), static_cast<long long>(wholeMs),
                wholeMs > 0 ? double(firstPageMs) / double(wholeMs) : 0.0);
    std::printf("memory before the preview: this process %lld MB, with the web engine %lld MB\n",
                before.first / 1024, before.second / 1024);
    std::printf("added at most while paging through all pages: this process %lld MB, with the "
                "web engine %lld MB (target < 150 MB); page pictures cached at most %lld MB\n",
                (peakSelf - before.first) / 1024, (peakAll - before.second) / 1024,
                static_cast<long long>(peakCache / (1024 * 1024)));
    return 0;
}

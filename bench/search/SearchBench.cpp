// SPDX-License-Identifier: GPL-3.0-or-later
// kavresh-search-bench [--keep DIR | --page]
//
// 1. The archive search dialog over a large archive (500 issues x 40 articles, about 100 MB of
//    Persian text from the shared corpus): time from the search click until the grid is filled
//    and laid out, for a one-word and a two-word term in all three fields, no issue chosen.
// 2. The page: an article of 1 MB holding the term 10,000 times written and laid out, marked
//    by HighligthSearchClause, and cleared and marked again, each until the page has drawn
//    it, beside the same steps on the article laid out as one block (as before). --page runs
//    only this part.
// Prints medians with the machine; asserts nothing. Runs offscreen unless told otherwise.
// With --keep DIR the archive is kept in DIR and reused by later runs.

#include "LargeArchive.h"
#include "archive/Connection.h"
#include "archive/ConnectionString.h"
#include "archive/DataSet.h"
#include "search/FindText.h"
#include "search/HighlightSearchClause.h"
#include "search/SearchHost.h"
#include "search/SearchListForm.h"
#include "viewer/ArticleMarkup.h"
#include "viewer/PageBrowser.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 7;
const QString kOneWord = QStringLiteral("عشق");
const QString kTwoWords = QStringLiteral("به فرمان");
constexpr qint64 kArticleBytes = 1'000'000;
constexpr int kOccurrences = 10'000;

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double medianOf(int runs, const std::function<void()>& prepare, const std::function<void()>& action)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = Clock::now();
        action();
        times.push_back(milliseconds(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QString cpuName()
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("model name"))
            return QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
    }
    return QString();
}

// The article texts of the corpus (title, author and blank line dropped), one after another.
QString corpusText()
{
    QString text;
    const QDir dir(QStringLiteral(KAVRESH_SHARED_DIR "/corpus/classical"));
    for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        if (lines.size() <= 3)
            continue;
        text += lines.mid(3).join(u'\n');
        text += u'\n';
    }
    if (text.isEmpty())
        throw std::runtime_error("no corpus in " KAVRESH_SHARED_DIR "/corpus/classical");
    return text;
}

class BenchHost final : public search::SearchHost
{
public:
    QStringList issueNodeTexts() override { return {}; }
    void setFindText(const QString&) override {}
    bool ShowATitle(int, const QString&) override { return true; }
    void focusPage() override {}
    void clickHighlightAll() override {}
    void showMessage(const QString&) override {}
};

void benchSearch(const QString& file)
{
    archive::Connection connection;
    connection.setHelperPath(QStringLiteral(KAVRESH_JET_READER));
    connection.SetConnectionString(archive::jetConnectionString(file));
    const auto connectStart = Clock::now();
    connection.SetConnected(true);
    std::printf("connect:              %8.0f ms (once)\n",
                milliseconds(Clock::now() - connectStart));

    BenchHost host;
    search::TSearchListForm dialog(connection, host);
    dialog.show();
    QApplication::processEvents();
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("Edit_Search"));
    auto* grid = dialog.findChild<QTableView*>(QStringLiteral("SMDBGrid1"));

    for (const QString& term : {kOneWord, kTwoWords}) {
        edit->setText(term);
        const double ms = medianOf(
            kRuns, [] { QApplication::processEvents(); },
            [&] {
                dialog.Btn_SearchClick();
                // The grid lays itself out and paints on the next turn of the event loop.
                QApplication::processEvents();
            });
        // The statement alone on the data-access layer, for comparison.
        archive::DataSet alone(connection);
        alone.SetCommandText(dialog.searchDataSet().CommandText());
        const double open = medianOf(
            kRuns, [&] { alone.Close(); }, [&] { alone.Open(); });
        std::printf("search \"%s\":%*s %8.1f ms click to grid filled (%d hits; the statement "
                    "alone %.1f ms; median of %d)\n",
                    qPrintable(term), term.size() == kOneWord.size() ? 10 : 5, "", ms,
                    grid->model()->rowCount(), open, kRuns);
    }
}

// An article of about kArticleBytes of UTF-8 text from the corpus holding `term` exactly `count`
// times, converted to markup as the article page converts it (line breaks become "<br>").
QString largeArticle(const QString& term, int count)
{
    QString text = corpusText();
    text.replace(term, QStringLiteral("مهر"));
    text.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;"));
    while (text.toUtf8().size() < kArticleBytes)
        text += text;
    // Cut to size, leaving room for the occurrences to come.
    const qint64 budget = kArticleBytes - qint64(count) * (term.toUtf8().size() + 1);
    qsizetype end = text.size();
    for (qint64 bytes = text.toUtf8().size(); bytes > budget;
         bytes = text.left(end).toUtf8().size())
        end = qsizetype(double(end) * double(budget) / double(bytes));
    text.truncate(end);
    // Spread the occurrences evenly, each before a blank.
    QString spread;
    qsizetype from = 0;
    for (int i = 1; i <= count; ++i) {
        qsizetype at = text.indexOf(u' ', qsizetype(double(text.size()) * i / (count + 1)));
        if (at < from)
            at = from;
        spread += QStringView(text).mid(from, at - from);
        spread += u' ' + term;
        from = at;
    }
    spread += QStringView(text).mid(from);
    return viewer::articleTextToMarkup(spread.replace(u'\n', QStringLiteral("\r\n")));
}

// Waits for a script's answer in the page (for measuring only).
QVariant evaluate(viewer::PageBrowser& browser, const QString& script)
{
    QEventLoop loop;
    QVariant answer;
    browser.view()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                          [&](const QVariant& value) {
                                              answer = value;
                                              loop.quit();
                                          });
    loop.exec();
    return answer;
}

// Until the page has laid out what it holds and drawn a frame of it: a forced layout, then two
// animation frames (the second runs after the first frame with the new layout was produced).
void settle(viewer::PageBrowser& browser)
{
    evaluate(browser, QStringLiteral("window.benchFrame = false; document.body.offsetHeight;"
                                     "requestAnimationFrame(() => requestAnimationFrame(() =>"
                                     "  window.benchFrame = true));"));
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!evaluate(browser, QStringLiteral("window.benchFrame === true")).toBool()) {
        if (Clock::now() > deadline)
            throw std::runtime_error("the page drew no frame within 10 s");
        QEventLoop().processEvents(QEventLoop::AllEvents, 1);
    }
}

void benchHighlight()
{
    viewer::PageBrowser browser;
    browser.resize(1000, 800);
    browser.show();
    browser.Navigate(QStringLiteral(KAVRESH_PAGE_TEMPLATE));
    const QString markup = largeArticle(kOneWord, kOccurrences);
    // The same markup with an empty style element after it, which the page takes as a sign of
    // styled markup and so lays out whole, as one block: the way every article was shown before.
    const QString whole = markup + QStringLiteral("<style></style>");
    const QString matn = QStringLiteral("Matn");
    const QString mainBody = QStringLiteral("MainBody");
    browser.setInnerText(QStringLiteral("Title"), QStringLiteral("مقاله بلند"));
    browser.setInnerText(QStringLiteral("Autor"), QString());
    const auto clean = [&] {
        browser.setInnerHtml(matn, QString());
        settle(browser);
    };

    int count = 0;
    // 1. Writing the article and laying it out, as selecting it does.
    const double written = medianOf(kRuns, clean, [&] {
        browser.setInnerHtml(matn, markup);
        settle(browser);
    });
    const double writtenWhole = medianOf(kRuns, clean, [&] {
        browser.setInnerHtml(matn, whole);
        settle(browser);
    });
    // 2. Highlight all on the clean article.
    const auto restored = [&] {
        browser.setInnerHtml(matn, markup);
        settle(browser);
    };
    const double mark = medianOf(kRuns, restored, [&] {
        count = search::HighligthSearchClause(browser, kOneWord);
        settle(browser);
    });
    // The same until every mark is made, those away from the first one included.
    const double markAll = medianOf(kRuns, restored, [&] {
        count = search::HighligthSearchClause(browser, kOneWord);
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (evaluate(browser, QStringLiteral("window.kavreshPage.waiting()")).toInt() > 0) {
            if (Clock::now() > deadline)
                throw std::runtime_error("the marks were not all made within 10 s");
            QEventLoop().processEvents(QEventLoop::AllEvents, 1);
        }
        settle(browser);
    });
    // 3. Clear, then highlight all, as the find button does.
    const double both = medianOf(
        kRuns, [] {},
        [&] {
            browser.setInnerHtml(matn, markup);
            count = search::HighligthSearchClause(browser, kOneWord);
            settle(browser);
        });
    // The former steps on the article laid out whole: the markup of MainBody read, marked and
    // written back; clear wrote the whole article again.
    browser.setInnerHtml(matn, whole);
    search::HighligthSearchClause(browser, kOneWord);
    const QString marked = *browser.innerHtml(mainBody);
    const QString cleanBody = [&] {
        browser.setInnerHtml(matn, whole);
        return *browser.innerHtml(mainBody);
    }();
    const auto formerMark = [&] {
        browser.innerHtml(mainBody);
        browser.setInnerHtml(mainBody, marked);
    };
    const double markWhole = medianOf(
        kRuns,
        [&] {
            browser.setInnerHtml(mainBody, cleanBody);
            settle(browser);
        },
        [&] {
            formerMark();
            settle(browser);
        });
    const double bothWhole = medianOf(
        kRuns, [] {},
        [&] {
            browser.setInnerHtml(matn, whole);
            formerMark();
            settle(browser);
        });

    std::printf("article of %.2f MB (%lld characters of markup), %d marks; times until the page "
                "has laid it out and drawn a frame; median of %d:\n",
                double(markup.toUtf8().size()) / 1e6, qint64(markup.size()), count, kRuns);
    std::printf("  %-34s %8s %8s %8s %7s\n", "", "now", "target", "whole", "ratio");
    const auto row = [](const char* what, double now, double target, double before) {
        std::printf("  %-34s %6.0f ms %5.0f ms %5.0f ms %6.2fx\n", what, now, target, before,
                    before / now);
    };
    row("write and lay out the article", written, 200, writtenWhole);
    row("highlight all", mark, 150, markWhole);
    std::printf("  %-34s %6.0f ms %8s %5.0f ms %6.2fx\n", "  until every mark is made", markAll, "",
                markWhole, markWhole / markAll);
    row("clear + highlight all", both, 300, bothWhole);
    std::printf("  (whole: the same steps with the article laid out as one block, as before)\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Only our own template is loaded: the renderer's sandbox (unavailable to root) is not needed.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        std::printf("machine: %u cores, %s\n", std::thread::hardware_concurrency(),
                    qPrintable(cpuName()));
        if (args.size() == 2 && args[1] == QStringLiteral("--page")) {
            benchHighlight();
            return 0;
        }
        QTemporaryDir temp;
        const bool keep = args.size() == 3 && args[1] == QStringLiteral("--keep");
        const QString dir = keep ? args[2] : temp.path();
        QDir().mkpath(dir);
        const QString file = dir + u'/' + bench::largeArchiveName(bench::kTextBytes);
        bench::ensureLargeArchive(file, bench::kTextBytes);
        std::printf("archive: %d articles in %d issues, file %.1f MB\n",
                    bench::kIssues * bench::kArticlesPerIssue, bench::kIssues,
                    double(QFile(file).size()) / 1e6);
        benchSearch(file);
        benchHighlight();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

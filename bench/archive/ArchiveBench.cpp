// SPDX-License-Identifier: GPL-3.0-or-later
// kavresh-archive-bench [--keep DIR] [--gigabyte] [--no-peer]
//
// Builds a large archive (500 issues x 40 articles, about 100 MB of Persian text from the
// shared corpus, or about 1 GB with --gigabyte) and measures, in one run: writing it; loading it
// through the data-access layer against mdb-export of the same table; the catalogue's
// statements; Locate by every Id; fetching articles as the selection display does; the first
// archive search while the long texts load and the rows phase the start waits for; the archive
// search over three fields (a term with yeh and one without); the peak memory of a process that
// opens it. Prints figures beside their targets with the machine; asserts nothing. With --keep
// DIR the archive is kept in DIR and reused by later runs; --no-peer loads once, without
// mdb-export.

#include "LargeArchive.h"
#include "archive/ArchiveError.h"
#include "archive/Catalogue.h"
#include "archive/Connection.h"
#include "archive/ConnectionString.h"
#include "archive/DataSet.h"
#include "archive/KavreshTable.h"
#include "search/SearchStatement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
// Two words that occur now and then in the corpus.
const QString kSearchTerm = QStringLiteral("به فرمان");
const QString kYehSearchTerm = QStringLiteral("ديگر");

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// CPU time of this thread: the machine may be shared, and wall time then says little.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double childrenCpuSeconds()
{
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

struct Timing
{
    double wall = 0;
    double cpu = 0;
};

Timing timeBoth(const std::function<void()>& action)
{
    const auto start = Clock::now();
    const double cpu = cpuSeconds();
    action();
    return {seconds(Clock::now() - start), cpuSeconds() - cpu};
}

Timing medianBoth(int runs, const std::function<void()>& action)
{
    std::vector<double> walls, cpus;
    for (int i = 0; i < runs; ++i) {
        const Timing t = timeBoth(action);
        walls.push_back(t.wall);
        cpus.push_back(t.cpu);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return {walls[walls.size() / 2], cpus[cpus.size() / 2]};
}

double timeOnce(const std::function<void()>& action)
{
    const auto start = Clock::now();
    action();
    return seconds(Clock::now() - start);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The value after "prefix ... :" in a /proc file (whose size reads as 0, hence readAll).
QString readFirstLine(const QString& path, const QString& prefix)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(prefix))
            return line.section(QLatin1Char(':'), 1).trimmed();
    }
    return QString();
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly)
               ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2)
               : QString();
}

QString helperPath()
{
    return QStringLiteral(KAVRESH_JET_READER);
}

void connect(archive::Connection& c, const QString& file)
{
    c.setHelperPath(helperPath());
    c.SetConnectionString(archive::jetConnectionString(file));
    c.SetConnected(true);
}

// The catalogue as the window builds it, its nodes counted.
class CountingSink final : public archive::CatalogueSink
{
public:
    void addIssue(const QString& text, int) override { seen += text.size() > 0; }
    void addArticle(const QString& text, int id) override { seen += text.size() > 0 && id > 0; }
    void appendToLastIssueText(const QString&) override {}
    qint64 seen = 0;
};

void catalogue(archive::Connection& c)
{
    archive::DataSet query(c);
    CountingSink sink;
    archive::BuildCatalogue(query, sink);
    if (sink.seen == 0)
        std::fprintf(stderr, "catalogue saw nothing\n");
}

qint64 peakMemoryKb()
{
    return readFirstLine(QStringLiteral("/proc/self/status"), QStringLiteral("VmHWM"))
        .section(QLatin1Char(' '), 0, 0)
        .toLongLong();
}

// The child run: open the archive as the program does at start, report VmHWM in kB.
int openOnly(const QString& file)
{
    archive::Connection c;
    connect(c, file);
    catalogue(c);
    archive::DataSet all(c);
    all.setFieldDefs(archive::kavreshFieldDefs());
    all.SetCommandText(QStringLiteral("Select * From Kavresh "));
    all.Open();
    std::printf("%lld\n", peakMemoryKb());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 3 && args[1] == QStringLiteral("--open-only"))
            return openOnly(args[2]);

        QTemporaryDir temp;
        const qsizetype keep = args.indexOf(QStringLiteral("--keep"));
        const QString dir = keep > 0 && keep + 1 < args.size() ? args[keep + 1] : temp.path();
        const bool gigabyte = args.contains(QStringLiteral("--gigabyte"));
        QDir().mkpath(dir);
        const qint64 textTarget = gigabyte ? bench::kGigabyteTextBytes : bench::kTextBytes;
        const QString file = dir + u'/' + bench::largeArchiveName(textTarget);
        // The figures the reader should see, by the archive's size.
        const double searchTargetMs = gigabyte ? 1000 : 100;

        std::printf("machine: %u cores, %s, load average %s\n", std::thread::hardware_concurrency(),
                    qPrintable(readFirstLine(QStringLiteral("/proc/cpuinfo"),
                                             QStringLiteral("model name"))),
                    qPrintable(loadAverage()));

        qint64 textBytes = 0;
        const double write =
            timeOnce([&] { textBytes = bench::ensureLargeArchive(file, textTarget); });
        std::printf("archive: %d articles in %d issues, %.1f MB of text (UTF-8), file %.1f MB\n",
                    bench::kIssues * bench::kArticlesPerIssue, bench::kIssues,
                    double(textBytes) / 1e6, double(QFile(file).size()) / 1e6);
        std::printf("write:        %8.3f s (or found from an earlier run)\n", write);

        // Taken in turns, so that whatever else the machine does falls on both alike. CPU
        // time counts the helper (a child process) with the loading process.
        std::vector<double> loads, peers, loadCpu, peerCpu;
        // mdb-export takes minutes on the largest archive: one round there.
        const bool peer = !args.contains(QStringLiteral("--no-peer"));
        const int loadRuns = gigabyte || !peer ? 1 : kRuns;
        for (int run = 0; run < loadRuns; ++run) {
            double children = childrenCpuSeconds();
            const Timing t = timeBoth([&] {
                archive::Connection c;
                connect(c, file);
            });
            loads.push_back(t.wall);
            loadCpu.push_back(t.cpu + childrenCpuSeconds() - children);
            children = childrenCpuSeconds();
            if (!peer)
                continue;
            peers.push_back(timeOnce([&] {
                QProcess p;
                p.setStandardOutputFile(QProcess::nullDevice());
                p.start(QStringLiteral("mdb-export"), {file, QStringLiteral("Kavresh")});
                p.waitForFinished(-1);
            }));
            peerCpu.push_back(childrenCpuSeconds() - children);
        }
        if (peers.empty()) {
            peers.push_back(std::nan(""));
            peerCpu.push_back(std::nan(""));
        }
        std::printf("load:         %8.3f s   mdb-export %.3f s   ratio %.2f (wall, median of %d)\n",
                    median(loads), median(peers), median(loads) / median(peers), loadRuns);
        std::printf("load cpu:     %8.3f s   mdb-export %.3f s   ratio %.2f (loader + helper)\n",
                    median(loadCpu), median(peerCpu), median(loadCpu) / median(peerCpu));

        // What the start waits for: every row, the long texts held back.
        std::vector<std::unique_ptr<archive::Connection>> heldOnes;
        const Timing rowsTime = medianBoth(kRuns, [&] {
            auto held = std::make_unique<archive::Connection>();
            held->setLoadLaterInBackground(true);
            held->setHoldLater(true);
            connect(*held, file);
            heldOnes.push_back(std::move(held)); // ended after the timing
        });
        // The first archive search, made as soon as the rows are there while the long texts
        // still load: over the three fields it waits for every text (here the whole long-text
        // phase; at start it begins about two seconds before the window shows), over titles and
        // authors it does not wait.
        for (const bool text : {true, false}) {
            archive::Connection loading;
            loading.setLoadLaterInBackground(true);
            connect(loading, file);
            archive::DataSet first(loading);
            first.SetCommandText(search::buildSearchStatement(kSearchTerm, true, text, true, -1));
            const Timing t = timeBoth([&] { first.Open(); });
            std::printf("first search: %8.1f ms  cpu %.1f ms  target < %.0f ms (%s, %d hits, "
                        "right after the rows)\n",
                        t.wall * 1e3, t.cpu * 1e3, searchTargetMs,
                        text ? "three fields" : "titles and authors", first.RecordCount());
        }

        {
            // The same search as the reader makes it the moment its window shows: the long
            // texts began once the catalogue was built, and the splash's 2000 ms pause has
            // passed since.
            archive::Connection starting;
            starting.setLoadLaterInBackground(true);
            starting.setHoldLater(true);
            connect(starting, file);
            catalogue(starting);
            starting.releaseLater();
            std::this_thread::sleep_for(std::chrono::milliseconds(2000));
            archive::DataSet first(starting);
            first.SetCommandText(search::buildSearchStatement(kSearchTerm, true, true, true, -1));
            const Timing t = timeBoth([&] { first.Open(); });
            std::printf("first search: %8.1f ms  cpu %.1f ms  target < %.0f ms (three fields, %d "
                        "hits, when the window shows: 2000 ms after the long texts began)\n",
                        t.wall * 1e3, t.cpu * 1e3, searchTargetMs, first.RecordCount());
        }

        std::printf("rows phase:   %8.1f ms  cpu %.1f ms (the long texts held, as at start; "
                    "loading thread only, median of %d)\n",
                    rowsTime.wall * 1e3, rowsTime.cpu * 1e3, kRuns);
        // The catalogue as the start builds it: before the long texts are stored.
        const Timing startCatalogue = medianBoth(kRuns, [&] { catalogue(*heldOnes.front()); });
        heldOnes.clear();
        std::printf("catalogue:    %8.1f ms  cpu %.1f ms (at start, the long texts held; "
                    "median of %d)\n",
                    startCatalogue.wall * 1e3, startCatalogue.cpu * 1e3, kRuns);

        archive::Connection c;
        connect(c, file);
        const Timing catalogueTime = medianBoth(kRuns, [&] { catalogue(c); });
        std::printf("catalogue:    %8.1f ms  cpu %.1f ms (%d issues, once the texts are stored, "
                    "median of %d)\n",
                    catalogueTime.wall * 1e3, catalogueTime.cpu * 1e3, bench::kIssues, kRuns);

        archive::DataSet all(c);
        all.setFieldDefs(archive::kavreshFieldDefs());
        all.SetCommandText(QStringLiteral("Select * From Kavresh "));
        const Timing allTime = medianBoth(kRuns, [&] {
            all.Close();
            all.Open();
        });
        std::printf("all articles: %8.1f ms  cpu %.1f ms (the open at first show, within the "
                    "splash's 2000 ms, median of %d)\n",
                    allTime.wall * 1e3, allTime.cpu * 1e3, kRuns);
        const int count = all.RecordCount();
        std::vector<double> perCall;
        for (int run = 0; run < kRuns; ++run) {
            int found = 0;
            const Timing t = timeBoth([&] {
                for (int id = 1; id <= count; ++id)
                    found +=
                        all.Locate(QStringLiteral("Id"), id, {archive::LocateOption::PartialKey});
            });
            if (found != count)
                std::fprintf(stderr, "Locate found %d of %d\n", found, count);
            perCall.push_back(t.cpu / count);
        }
        std::printf("Locate:       %8.3f us per call, cpu (every Id, median of %d; the first run "
                    "builds the index)\n",
                    median(perCall) * 1e6, kRuns);

        // What selecting an article costs: Locate, then the fields the display reads.
        std::vector<double> fetches;
        qint64 fetched = 0;
        for (int id = 1; id <= count; id += std::max(1, count / 200)) {
            const Timing t = timeBoth([&] {
                all.Locate(QStringLiteral("Id"), id, {archive::LocateOption::PartialKey});
                for (const char* name : {"Titr_Asli", "Authr", "Matn", "Page"})
                    fetched += all.FieldByName(QString::fromLatin1(name)).AsWideString().size();
                fetched += all.FieldByName(QStringLiteral("No1")).AsString().size();
            });
            fetches.push_back(t.wall);
        }
        std::sort(fetches.begin(), fetches.end());
        std::printf("fetch:        %8.3f ms median, %.3f ms slowest (target well under 50 ms; "
                    "Locate and five fields, %zu articles, %.1f MB read)\n",
                    median(fetches) * 1e3, fetches.back() * 1e3, fetches.size(),
                    double(fetched) * 2 / 1e6);

        // The search as the dialog runs it: the first term has no yeh, the second is folded to
        // the Arabic yeh while the text is typed with the Persian one.
        archive::DataSet search(c);
        for (const QString& term : {kSearchTerm, kYehSearchTerm}) {
            const QString statement = search::buildSearchStatement(term, true, true, true, -1);
            int hits = 0;
            const Timing searchTime = medianBoth(kRuns, [&] {
                search.Close();
                search.SetCommandText(statement);
                search.Open();
                hits = search.RecordCount();
            });
            std::printf("search:       %8.1f ms  cpu %.1f ms  target < %.0f ms (\"%s\" in three "
                        "fields, %d hits, median of %d)\n",
                        searchTime.wall * 1e3, searchTime.cpu * 1e3, searchTargetMs,
                        qPrintable(term), hits, kRuns);
        }
        std::printf("load average: %s\n", qPrintable(loadAverage()));

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open-only"), file});
        child.waitForFinished(-1);
        const qint64 peakKb = child.readAllStandardOutput().trimmed().toLongLong();
        std::printf("peak memory:  %8.1f MB  (%.2f x the text, target < 1 x; connect, catalogue, "
                    "all articles)\n",
                    double(peakKb) * 1024 / 1e6, double(peakKb) * 1024 / double(textBytes));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

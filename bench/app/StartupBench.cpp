// SPDX-License-Identifier: GPL-3.0-or-later
// Time from process start to the main window shown, less the splash's fixed 2000 ms pause, on
// the demo archive and on the large generated ones (about 100 MB of text, and 1 GB with
// --gigabyte). Each run is a fresh process; prints medians beside the targets.
// Run by hand (offscreen platform): kavresh-startup-bench [runs] [--keep DIR] [--gigabyte]
// With --keep DIR the generated archives are kept in DIR and reused by later runs.
#include "LargeArchive.h"
#include "app/AboutForm.h"
#include "app/Application.h"
#include "app/Fonts.h"
#include "app/MainForm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr double kSplashPauseMs = 2000;

// Milliseconds since this process started, from the kernel's record of its start.
double msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = stat.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    const double up = uptime.readAll().split(' ').value(0).toDouble();
    return (up - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

int showOnce(const QString& folder)
{
    int argc = 1;
    char name[] = "kavresh-startup-bench";
    char* argv[] = {name, nullptr};
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    app::Application application(argc, argv);
    app::installFontSubstitutions();
    app::TMainForm form(folder);
    app::TAboutForm about(&form);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form, 60000))
        return 1;
    // CPU time too, the reading helper's included: on a shared machine it says more than the
    // clock.
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    const auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    std::printf("%.1f %.1f\n", msSinceProcessStart() - kSplashPauseMs,
                ms(self.ru_utime) + ms(self.ru_stime) + ms(children.ru_utime) +
                    ms(children.ru_stime));
    return 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Figure
{
    double wall = 0;
    double cpu = 0;
};

Figure measure(const QString& self, const QString& folder, int runs)
{
    std::vector<double> walls, cpus;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.start(self, {QStringLiteral("--show"), folder});
        p.waitForFinished(120000);
        const QStringList numbers =
            QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        bool wallOk = false, cpuOk = false;
        const double wall = numbers.value(0).toDouble(&wallOk);
        const double cpu = numbers.value(1).toDouble(&cpuOk);
        if (wallOk && cpuOk) {
            walls.push_back(wall);
            cpus.push_back(cpu);
        }
    }
    return {median(walls), median(cpus)};
}

// A program folder beside `archive`, whose DB/Kavresh.mdb is a link to it.
QString largeProgramFolder(const QString& dir, const QString& archive)
{
    QDir root(dir);
    root.mkpath(QStringLiteral("DB"));
    root.mkpath(QStringLiteral("Htm"));
    root.mkpath(QStringLiteral("Pics"));
    QFile::remove(root.filePath(QStringLiteral("DB/Kavresh.mdb")));
    QFile::link(archive, root.filePath(QStringLiteral("DB/Kavresh.mdb")));
    const QString program = QStringLiteral(KAVRESH_PROGRAM_DIR);
    QFile::copy(program + QStringLiteral("/Htm/Paper.htm"),
                root.filePath(QStringLiteral("Htm/Paper.htm")));
    QFile::copy(program + QStringLiteral("/Pics/0.jpg"),
                root.filePath(QStringLiteral("Pics/0.jpg")));
    QFile::link(program + QStringLiteral("/kavresh-jet-reader"),
                root.filePath(QStringLiteral("kavresh-jet-reader")));
    return root.path() + QLatin1Char('/');
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly)
               ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2)
               : QString();
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does: the web engine's sandbox cannot run as root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (argc == 3 && QByteArray(argv[1]) == "--show")
        return showOnce(QString::fromLocal8Bit(argv[2]));
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    const int runs = !args.isEmpty() ? std::max(1, args[0].toInt()) : 5;
    const qsizetype keep = args.indexOf(QStringLiteral("--keep"));
    QTemporaryDir temp;
    const QString dir = keep >= 0 && keep + 1 < args.size() ? args[keep + 1] : temp.path();
    QDir().mkpath(dir);
    const QString self = QString::fromLocal8Bit(argv[0]);
    const QString demo = QStringLiteral(KAVRESH_PROGRAM_DIR "/");
    std::printf("start to window shown, less the 2000 ms pause; median of %d fresh processes; "
                "%d cores, load average %s\n",
                runs, QThread::idealThreadCount(), qPrintable(loadAverage()));
    const Figure demoFigure = measure(self, demo, runs);
    std::printf("demo archive:  %8.1f ms  cpu %.1f ms\n", demoFigure.wall, demoFigure.cpu);

    // The archive's size may cost at most 150 ms over the demo's start, in the same run.
    const double targetMs = demoFigure.wall + 150;
    std::vector<qint64> sizes{bench::kTextBytes};
    if (args.contains(QStringLiteral("--gigabyte")))
        sizes.push_back(bench::kGigabyteTextBytes);
    for (const qint64 bytes : sizes) {
        const QString archive = dir + QLatin1Char('/') + bench::largeArchiveName(bytes);
        const qint64 textBytes = bench::ensureLargeArchive(archive, bytes);
        QTemporaryDir folder;
        const QString program = largeProgramFolder(folder.path(), archive);
        const Figure figure = measure(self, program, runs);
        std::printf("large archive: %8.1f ms  cpu %.1f ms  target < %.0f ms (%.1f MB of text)\n",
                    figure.wall, figure.cpu, targetMs, double(textBytes) / 1e6);
    }
    return 0;
}

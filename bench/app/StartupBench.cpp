// SPDX-License-Identifier: GPL-3.0-or-later
// Time from process start to the main window shown, less the splash's fixed 2000 ms pause, on
// the demo archive and on the large generated ones (about 100 MB of text, and 1 GB with
// --gigabyte). Each run is a fresh process; prints medians beside the targets.
// Run by hand: kavresh-startup-bench [runs] [--keep DIR] [--gigabyte] [--on-x]
// Without --on-x each run is this program in a fresh process on the offscreen platform, timed
// from the kernel's record of its start to the window exposed. With --on-x it is the reader
// itself, watched from outside: started on an X server of the bench's own with a window
// manager, timed from its spawning to its main window mapped.
// With --keep DIR the generated archives are kept in DIR and reused by later runs.
#include "LargeArchive.h"
#include "XServer.h"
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
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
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

// One start of this program on the offscreen platform, in a fresh process.
std::optional<Figure> startOffscreen(const QString& self, const QString& folder)
{
    QProcess p;
    p.start(self, {QStringLiteral("--show"), folder});
    p.waitForFinished(120000);
    const QStringList numbers =
        QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    bool wallOk = false, cpuOk = false;
    const double wall = numbers.value(0).toDouble(&wallOk);
    const double cpu = numbers.value(1).toDouble(&cpuOk);
    if (!wallOk || !cpuOk)
        return std::nullopt;
    return Figure{wall, cpu};
}

// Whether a viewable window under `w` has the title `title`: the reader's main window, once
// mapped (with a window manager, inside its frame).
bool titledWindowViewable(Display* display, Window w, const QByteArray& title)
{
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, w, &attributes) && attributes.map_state == IsViewable) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, w, name, 0, 256, False, utf8, &type, &format, &count,
                               &after, &data) == Success &&
            data) {
            const bool same = QByteArray(reinterpret_cast<const char*>(data), int(count)) == title;
            XFree(data);
            if (same)
                return true;
        }
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = titledWindowViewable(display, children[i], title);
    if (children)
        XFree(children);
    return found;
}

// Windows come and go while the tree is walked; an error on one that went is no fault.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// One start of the reader in `folder` on the server, timed from its spawning to its main window
// mapped, less the pause.
std::optional<Figure> startOnX(Display* x, const QString& display, const QString& folder)
{
    const QByteArray title = QStringLiteral("مجله کاورش").toUtf8();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess reader;
    reader.setProcessEnvironment(env);
    reader.setProgram(folder + QStringLiteral("kavresh"));
    reader.setStandardOutputFile(QProcess::nullDevice());
    reader.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    reader.start();
    bool shown = false;
    while (!shown && clock.elapsed() < 60000 && reader.state() != QProcess::NotRunning) {
        QThread::msleep(2);
        shown = titledWindowViewable(x, DefaultRootWindow(x), title);
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    reader.kill();
    reader.waitForFinished(10000);
    // Its window gone before the next start.
    for (int wait = 0; wait < 500 && titledWindowViewable(x, DefaultRootWindow(x), title); ++wait)
        QThread::msleep(10);
    if (!shown)
        return std::nullopt;
    return Figure{ms - kSplashPauseMs, std::nan("")};
}

// A program folder beside `archive`, whose DB/Kavresh.mdb is a link to it; with a copy of the
// reader itself, which finds its folder from where it runs.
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
    QFile::copy(program + QStringLiteral("/kavresh"), root.filePath(QStringLiteral("kavresh")));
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
    XServer server;
    const bool onX = args.contains(QStringLiteral("--on-x"));
    std::optional<QCoreApplication> app; // for the server's processes
    if (onX) {
        app.emplace(argc, argv);
        QString error;
        if (!server.start(&error) || !server.setWindowManager(true)) {
            std::fprintf(stderr, "no X server with a window manager: %s\n", qPrintable(error));
            return 1;
        }
    }
    Display* x = onX ? XOpenDisplay(server.display().toLocal8Bit().constData()) : nullptr;
    if (onX && !x) {
        std::fprintf(stderr, "cannot open the display %s\n", qPrintable(server.display()));
        return 1;
    }
    XSetErrorHandler(ignoreXError);

    struct Start
    {
        QString name;
        QString folder;
        double textMb = 0;
        std::vector<double> walls, cpus;
    };
    std::vector<Start> starts{{QStringLiteral("demo archive: "), demo, 0, {}, {}}};
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    std::vector<qint64> sizes{bench::kTextBytes};
    if (args.contains(QStringLiteral("--gigabyte")))
        sizes.push_back(bench::kGigabyteTextBytes);
    for (const qint64 bytes : sizes) {
        const QString archive = dir + QLatin1Char('/') + bench::largeArchiveName(bytes);
        const qint64 textBytes = bench::ensureLargeArchive(archive, bytes);
        folders.push_back(std::make_unique<QTemporaryDir>());
        starts.push_back({QStringLiteral("large archive:"),
                          largeProgramFolder(folders.back()->path(), archive),
                          double(textBytes) / 1e6,
                          {},
                          {}});
    }
    std::printf("start to window %s, less the 2000 ms pause; median of %d fresh processes, the "
                "archives in turns; %d cores, load average %s\n",
                onX ? "mapped (Xvfb and openbox, timed from outside)" : "shown (offscreen)", runs,
                QThread::idealThreadCount(), qPrintable(loadAverage()));
    // In turns, so that whatever else the machine does falls on all alike.
    for (int i = 0; i < runs; ++i) {
        for (Start& start : starts) {
            const std::optional<Figure> figure = onX ? startOnX(x, server.display(), start.folder)
                                                     : startOffscreen(self, start.folder);
            if (figure) {
                start.walls.push_back(figure->wall);
                start.cpus.push_back(figure->cpu);
            }
        }
    }
    if (x)
        XCloseDisplay(x);
    // The archive's size may cost at most 150 ms over the demo's start, in the same run.
    const double targetMs = median(starts.front().walls) + 150;
    for (const Start& start : starts) {
        std::printf("%s %8.1f ms  cpu %.1f ms", qPrintable(start.name), median(start.walls),
                    median(start.cpus));
        if (start.textMb > 0)
            std::printf("  target < %.0f ms (%.1f MB of text)", targetMs, start.textMb);
        std::printf("\n");
    }
    return 0;
}

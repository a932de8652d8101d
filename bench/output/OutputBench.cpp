// Times one export into LibreOffice Writer (connect, new document, caption, text, font,
// disconnect): to an office already running, and with the office started by the export,
// on a new profile and on one used before. Prints the medians and the machine.
//
//   kavresh-output-bench [warm runs = 20] [cold runs = 5]
#include "OfficeProbe.h"
#include "output/UnoWordProcessor.h"
#include "output/WordExport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>

using namespace output;

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

QString firstLine(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).section('\n', 0, 0).trimmed();
}

QString cpuModel()
{
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly))
        for (const QByteArray& line : cpuinfo.readAll().split('\n'))
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
    return QStringLiteral("unknown CPU");
}

class Bench final
{
public:
    Bench()
    {
        QFile article(QStringLiteral(KAVRESH_SHARED_DIR
                                     "/corpus/classical/0011_beyhaghi_tarikh_jeld6_sh28.txt"));
        if (article.open(QIODevice::ReadOnly))
            text_ = QString::fromUtf8(article.readAll());
        input_.pageText = [this] { return text_; };
        input_.issueText = QStringLiteral("12");
        input_.titleText = QStringLiteral("حسنک");
        input_.familyText = QStringLiteral("Noto Naskh Arabic");
        input_.sizeText = QStringLiteral("18");
    }

    qsizetype textSize() const { return text_.size(); }

    // Milliseconds of one export; the office it started (if any) is remembered.
    double exportOnce(const UnoWordProcessorOptions& options)
    {
        UnoWordProcessor word(options);
        QElapsedTimer timer;
        timer.start();
        sendToWordProcessor(word, input_);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (word.startedPid())
            started_ << word.startedPid();
        return ms;
    }

    static UnoWordProcessorOptions optionsFor(const QString& profileDir)
    {
        static int run = 0;
        UnoWordProcessorOptions options;
        options.pipeName = QStringLiteral("kavresh_bench_%1_%2_%3")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QDateTime::currentMSecsSinceEpoch())
                               .arg(++run);
        options.extraArguments = {QStringLiteral("--headless"),
                                  "-env:UserInstallation=" +
                                      QUrl::fromLocalFile(profileDir).toString()};
        return options;
    }

    // Ends the office on the pipe and waits until it is gone.
    void stop(const UnoWordProcessorOptions& options)
    {
        OfficeProbe::terminate(options.pipeName);
        QElapsedTimer waited;
        waited.start();
        while (OfficeProbe::isListening(options.pipeName) && waited.elapsed() < 30000)
            QThread::msleep(50);
        for (const qint64 pid : std::as_const(started_))
            while (::kill(static_cast<pid_t>(pid), 0) == 0 && waited.elapsed() < 30000)
                QThread::msleep(50);
        started_.clear();
    }

private:
    QString text_;
    ExportInput input_;
    QList<qint64> started_;
};

void report(const char* what, const QList<double>& ms)
{
    std::printf("%-44s median %8.1f ms   min %8.1f   max %8.1f   (%lld runs)\n", what, median(ms),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
                static_cast<long long>(ms.size()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int warmRuns = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    const int coldRuns = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5;

    std::printf("machine: %s, %d cores, %s\n", qPrintable(cpuModel()), QThread::idealThreadCount(),
                qPrintable(QSysInfo::prettyProductName()));
    std::printf("office: %s (headless, scratch profile)\n",
                qPrintable(firstLine(QStringLiteral("dpkg-query"),
                                     {QStringLiteral("-W"),
                                      QStringLiteral("-f=libreoffice-writer ${Version}"),
                                      QStringLiteral("libreoffice-writer")})));
    Bench bench;
    std::printf("export: %d characters of Persian text, caption, font family and size\n\n",
                static_cast<int>(bench.textSize()));

    try {
        QList<double> coldNew, coldUsed, warm;
        QTemporaryDir used;
        for (int i = 0; i < coldRuns; ++i) {
            QTemporaryDir fresh;
            const auto options = Bench::optionsFor(fresh.path());
            coldNew << bench.exportOnce(options);
            bench.stop(options);
        }
        report("cold start, new profile", coldNew);
        // The first start on this profile makes it; it is not counted.
        {
            const auto options = Bench::optionsFor(used.path());
            bench.exportOnce(options);
            bench.stop(options);
        }
        for (int i = 0; i < coldRuns; ++i) {
            const auto options = Bench::optionsFor(used.path());
            coldUsed << bench.exportOnce(options);
            bench.stop(options);
        }
        report("cold start, profile used before", coldUsed);
        const auto options = Bench::optionsFor(used.path());
        bench.exportOnce(options); // starts the office
        for (int i = 0; i < warmRuns; ++i)
            warm << bench.exportOnce(options);
        bench.stop(options);
        report("office running", warm);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "export failed: %s\n", e.what());
        return 1;
    }
    return 0;
}

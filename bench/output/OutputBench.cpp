// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <QMap>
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

// Sorts its own copy, then takes the middle value for an odd count or the mean of the two middle
// values for an even one. For example, {4, 1, 3, 2} sorts to 1, 2, 3, 4 and gives (2 + 3) / 2 =
// 2.5. Every caller passes at least one run, because both run counts are clamped to 1 or more.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// Waits up to 30 s and keeps only the first line of standard output, trimmed. A program that
// cannot start or prints nothing gives an empty string.
QString firstLine(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).section('\n', 0, 0).trimmed();
}

// Takes the text after the colon on the first "model name" line. When the file cannot be read or
// has no such line, it gives "unknown CPU".
QString cpuModel()
{
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly))
        for (const QByteArray& line : cpuinfo.readAll().split('\n'))
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
    return QStringLiteral("unknown CPU");
}

// Times each step of a real word processor, to see where an export spends its time.
class StepTimer final : public WordProcessor
{
public:
    // Without batches the document is laid out after each step, as a plain sequence of the
    // steps would have it: the peer of the batched export.
    StepTimer(WordProcessor& real, bool batches) : real_(real), batches_(batches) {}
    // Samples in milliseconds, keyed by step label. The labels start with their step number, so
    // the sorted QMap reports steps in call order. Each call appends one sample, so a step made
    // twice in one export gets two entries.
    QMap<QString, QList<double>> ms;

    void Connect() override
    {
        timed("1 connect", [&] { real_.Connect(); });
    }
    // Only a query, so it is passed through untimed.
    bool isConnected() const override { return real_.isConnected(); }
    void setVisible(bool v) override
    {
        timed("2 visible", [&] { real_.setVisible(v); });
    }
    void addDocument() override
    {
        timed("3 new document", [&] { real_.addDocument(); });
    }
    void setCaption(const QString& c) override
    {
        timed("4 caption", [&] { real_.setCaption(c); });
    }
    void connectActiveDocument() override
    {
        timed("5 attach document", [&] { real_.connectActiveDocument(); });
    }
    void setSelectionText(const QString& t) override
    {
        timed("6 text", [&] { real_.setSelectionText(t); });
    }
    void setSelectionFontName(const QString& n) override
    {
        timed("7 font name", [&] { real_.setSelectionFontName(n); });
    }
    void setSelectionFontSize(float s) override
    {
        timed("8 font size", [&] { real_.setSelectionFontSize(s); });
    }
    void Disconnect() override
    {
        timed("9 disconnect", [&] { real_.Disconnect(); });
    }
    // Without batches, begin and end are both swallowed, so the real processor never batches and
    // lays out after each step.
    void beginBatch() override
    {
        if (batches_)
            real_.beginBatch();
    }
    void endBatch() override
    {
        // The label "8b" sorts after "8 font size" and before "9 disconnect", matching where the
        // batch ends.
        if (batches_)
            timed("8b end of batch", [&] { real_.endBatch(); });
    }

private:
    // Times only the call itself and converts nanoseconds to milliseconds, so 2,500,000 ns is
    // recorded as 2.5.
    template <typename F> void timed(const QString& step, F&& f)
    {
        QElapsedTimer timer;
        timer.start();
        f();
        ms[step] << static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    // Held by reference, so the real processor must outlive this timer. exportOnce declares `word`
    // before `timed`, so `word` is destroyed after it.
    WordProcessor& real_;
    bool batches_;
};

class Bench final
{
public:
    // If the article cannot be opened, text_ stays empty and the export sends empty text. pageText
    // captures `this`, which holds because input_ is a member of the same object.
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

    // Milliseconds of one export; the office it started (if any) is remembered; the time of
    // each step goes to `steps` when given.
    double exportOnce(const UnoWordProcessorOptions& options,
                      QMap<QString, QList<double>>* steps = nullptr, bool batches = true)
    {
        // A fresh processor for each export, so each run connects and disconnects on its own.
        UnoWordProcessor word(options);
        StepTimer timed(word, batches);
        QElapsedTimer timer;
        timer.start();
        sendToWordProcessor(timed, input_);
        // Appends this export's samples to the caller's lists, key by key, so repeated exports
        // build up one list per step.
        if (steps)
            for (auto it = timed.ms.cbegin(); it != timed.ms.cend(); ++it)
                (*steps)[it.key()] += it.value();
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        // A nonzero pid is remembered only when this export launched the office, so that stop can
        // wait for that process to exit.
        if (word.startedPid())
            started_ << word.startedPid();
        return ms;
    }

    // The pipe name joins the process id, the current milliseconds and a counter, so two calls
    // within the same millisecond still get distinct pipes. The profile directory, given as a file
    // URL, chooses the user installation: a new directory means a new profile.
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
        // One timer caps both waits together at 30 s. Signal 0 sends nothing and only tests
        // whether the pid still exists.
        OfficeProbe::terminate(options.pipeName);
        QElapsedTimer waited;
        waited.start();
        while (OfficeProbe::isListening(options.pipeName) && waited.elapsed() < 30000)
            QThread::msleep(50);
        for (const qint64 pid : std::as_const(started_))
            while (::kill(static_cast<pid_t>(pid), 0) == 0 && waited.elapsed() < 30000)
                QThread::msleep(50);
        // Cleared so that a later stop does not wait on processes from earlier runs.
        started_.clear();
    }

private:
    QString text_;
    ExportInput input_;
    QList<qint64> started_;
};

// The label is padded to 44 columns so the numbers line up. Flushing shows each result while later
// runs are still going.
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
    // toInt gives 0 for text that is not a number, and max then raises it to 1, so "abc" means one
    // run.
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
        // One profile shared by the profile-used-before runs and the office-running runs; it is
        // removed when the try block ends.
        QTemporaryDir used;
        for (int i = 0; i < coldRuns; ++i) {
            // Created anew and removed on each pass, after stop, so every cold run starts on a
            // profile never used.
            QTemporaryDir fresh;
            const auto options = Bench::optionsFor(fresh.path());
            coldNew << bench.exportOnce(options);
            // Ending the office here makes the next export start it again, so each run is really
            // cold.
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
        // This first export launches the office that the warm loop then reuses; its time is not
        // counted.
        bench.exportOnce(options); // starts the office
        QMap<QString, QList<double>> steps;
        QMap<QString, QList<double>> plainSteps;
        QList<double> plain;
        // Interleaved, so that both meet the same load.
        // The office goes on laying out a shown document after the export returns: a pause
        // keeps that from slowing the next export down.
        for (int i = 0; i < warmRuns; ++i) {
            warm << bench.exportOnce(options, &steps);
            QThread::msleep(1000);
            // Passing false swallows the batch calls, so the office lays out after every step.
            plain << bench.exportOnce(options, &plainSteps, false);
            QThread::msleep(1000);
        }
        // Ends the office started for the warm runs.
        bench.stop(options);
        report("office running", warm);
        for (auto it = steps.cbegin(); it != steps.cend(); ++it)
            report(qPrintable("  step " + it.key()), it.value());
        report("peer: office running, laid out at each step", plain);
        for (auto it = plainSteps.cbegin(); it != plainSteps.cend(); ++it)
            report(qPrintable("  step " + it.key()), it.value());
        // Above 1 means the batched export is faster: with medians of 300 ms for the peer and 120
        // ms batched, it prints 2.50.
        std::printf("\nbatched export: %.2f times as fast as its peer (ratio of medians)\n",
                    median(plain) / median(warm));
    } catch (const std::exception& e) {
        // A failing export abandons all remaining measurements and exits with status 1.
        std::fprintf(stderr, "export failed: %s\n", e.what());
        return 1;
    }
    return 0;
}

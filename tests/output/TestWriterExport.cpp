// SPDX-License-Identifier: GPL-3.0-or-later
// The export into a real LibreOffice Writer: a headless office on a scratch profile and its
// own pipe, started by the export itself, read back over a second UNO link.
#include "OfficeProbe.h"
#include "output/UnoWordProcessor.h"
#include "output/WordExport.h"
#include "output/WordProcessorError.h"
#include "viewer/ConvertError.h"
#include "viewer/PageBrowser.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <memory>
#include <unistd.h>

using namespace output;

namespace {

const QString family = QStringLiteral("Noto Naskh Arabic");

// Counts the connects of a real word processor, to see a kept link used again.
class ConnectCounter final : public WordProcessor
{
public:
    explicit ConnectCounter(WordProcessor& real) : real_(real) {}
    int connects = 0;

    void Connect() override
    {
        ++connects;
        real_.Connect();
    }
    bool isConnected() const override { return real_.isConnected(); }
    void setVisible(bool visible) override { real_.setVisible(visible); }
    void addDocument() override { real_.addDocument(); }
    void setCaption(const QString& caption) override { real_.setCaption(caption); }
    void connectActiveDocument() override { real_.connectActiveDocument(); }
    void setSelectionText(const QString& text) override { real_.setSelectionText(text); }
    void setSelectionFontName(const QString& name) override { real_.setSelectionFontName(name); }
    void setSelectionFontSize(float size) override { real_.setSelectionFontSize(size); }
    void Disconnect() override { real_.Disconnect(); }
    void beginBatch() override { real_.beginBatch(); }
    void endBatch() override { real_.endBatch(); }

private:
    WordProcessor& real_;
};

class PaintCounter final : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

bool processRuns(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

} // namespace

class TestWriterExport final : public QObject
{
    Q_OBJECT

    QTemporaryDir scratch_;
    UnoWordProcessorOptions options_;
    QList<qint64> started_;
    std::unique_ptr<viewer::PageBrowser> page_;

    ExportInput articleInput(const QString& title, const QString& size)
    {
        ExportInput in;
        in.pageText = [this] { return mainBodyText(*page_); };
        in.issueText = QStringLiteral("12");
        in.titleText = title;
        in.familyText = family;
        in.sizeText = size;
        return in;
    }

    void remember(const UnoWordProcessor& word)
    {
        if (word.startedPid() && !started_.contains(word.startedPid()))
            started_ << word.startedPid();
    }

    // The documents whose window carries the caption.
    QList<WriterDocument> documentsTitled(const QString& caption)
    {
        QList<WriterDocument> found;
        for (const WriterDocument& d : OfficeProbe(options_.pipeName).documents())
            if (d.title == caption)
                found << d;
        return found;
    }

    int documentCount()
    {
        return static_cast<int>(OfficeProbe(options_.pipeName).documents().size());
    }

public:
    // Ends the test office and waits for it to be gone; after 30 s it is killed, by the
    // process group of the office we started, never by a name. Also run after an aborted
    // run, so that no office outlives the test. False when it had to be killed.
    bool stopOffice()
    {
        OfficeProbe::terminate(options_.pipeName);
        const auto gone = [this] {
            for (const qint64 pid : std::as_const(started_))
                if (processRuns(pid))
                    return false;
            return !OfficeProbe::isListening(options_.pipeName);
        };
        QElapsedTimer waited;
        waited.start();
        while (!gone() && waited.elapsed() < 30000)
            QThread::msleep(100);
        if (gone())
            return true;
        for (const qint64 pid : std::as_const(started_))
            if (processRuns(pid))
                ::kill(-::getpgid(static_cast<pid_t>(pid)), SIGKILL);
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(scratch_.isValid());
        // Unique per run: parallel runs and leftovers of killed runs never meet.
        options_.pipeName = QStringLiteral("kavresh_test_%1_%2")
                                .arg(QCoreApplication::applicationPid())
                                .arg(QDateTime::currentMSecsSinceEpoch());
        options_.extraArguments = {
            QStringLiteral("--headless"),
            "-env:UserInstallation=" +
                QUrl::fromLocalFile(scratch_.filePath(QStringLiteral("profile"))).toString()};
        QVERIFY(!OfficeProbe::isListening(options_.pipeName));

        page_ = std::make_unique<viewer::PageBrowser>();
        page_->resize(800, 600);
        page_->Navigate(QStringLiteral(KAVRESH_PAGE_TEMPLATE));
    }

    void cleanupTestCase()
    {
        page_.reset();
        QVERIFY(stopOffice());
    }

    // The first export starts the office; the document holds the page's plain text, without
    // the highlight markup, in the reading font, under the caption, unsaved.
    void exportReadBack()
    {
        QFile article(QStringLiteral(KAVRESH_SHARED_DIR
                                     "/corpus/classical/0021_saadi_golestan_gbab1_sh1.txt"));
        QVERIFY(article.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(article.readAll())
                                      .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                      .split('\n');
        const QString title = lines.at(0);
        const QString body = lines.mid(3).join('\n').trimmed();
        QVERIFY(body.contains(QStringLiteral("دشنام دادن")));
        QString markup = body;
        markup.replace('\n', QStringLiteral("<br>"));
        markup.replace(QStringLiteral("دشنام"),
                       QStringLiteral("<span class=\"styleSearchSelected1\">دشنام</span>"));
        QVERIFY(page_->setInnerText(QStringLiteral("Title"), title));
        QVERIFY(page_->setInnerText(QStringLiteral("Autor"), lines.at(1)));
        QVERIFY(page_->setInnerHtml(QStringLiteral("Matn"), markup));
        const QString pageText = mainBodyText(*page_);

        UnoWordProcessor word(options_);
        sendToWordProcessor(word, articleInput(title, QStringLiteral("18")));
        remember(word);
        QVERIFY(word.startedPid() != 0);
        QVERIFY(!word.isConnected());

        const auto found = documentsTitled(exportCaption(QStringLiteral("12"), title));
        QCOMPARE(found.size(), 1);
        const WriterDocument& d = found.first();
        QCOMPARE(d.text, pageText);
        QVERIFY(d.text.startsWith(title + '\n'));
        QVERIFY(d.text.contains('\n' + lines.at(1) + '\n'));
        QVERIFY(d.text.contains(QStringLiteral("مَلِک را دشنام دادن گرفت")));
        QVERIFY(!d.text.contains('<'));
        QVERIFY(!d.text.contains(QStringLiteral("styleSearchSelected1")));
        QVERIFY(!d.fontNames.isEmpty());
        for (const QString& name : d.fontNames)
            QCOMPARE(name, family);
        for (const QString& name : d.fontNamesComplex)
            QCOMPARE(name, family);
        for (const float height : d.heights)
            QCOMPARE(height, 18.0f);
        for (const float height : d.heightsComplex)
            QCOMPARE(height, 18.0f);
        QVERIFY(d.visible);
        QVERIFY(!d.hasLocation);
        QVERIFY(d.location.isEmpty());
    }

    // Two exports make two documents in the one running office, which outlives the link.
    void twoExportsTwoDocuments()
    {
        const int before = documentCount();
        {
            UnoWordProcessor word(options_);
            sendToWordProcessor(word, articleInput(QStringLiteral("نخست"), QStringLiteral("14")));
            sendToWordProcessor(word, articleInput(QStringLiteral("دوم"), QStringLiteral("30")));
            QCOMPARE(word.startedPid(), 0);
        }
        QCOMPARE(documentCount(), before + 2);
        const auto first = documentsTitled(exportCaption("12", QStringLiteral("نخست")));
        const auto second = documentsTitled(exportCaption("12", QStringLiteral("دوم")));
        QCOMPARE(first.size(), 1);
        QCOMPARE(second.size(), 1);
        QCOMPARE(first.first().heights.first(), 14.0f);
        QCOMPARE(second.first().heights.first(), 30.0f);
    }

    // A size that is no integer fails after text and family are in; the link stays and the
    // next export goes on with it.
    void sizeNotAnInteger()
    {
        UnoWordProcessor word(options_);
        ConnectCounter counted(word);
        try {
            sendToWordProcessor(counted,
                                articleInput(QStringLiteral("کسر"), QStringLiteral("12.5")));
            QFAIL("the export did not fail");
        } catch (const viewer::ConvertError& e) {
            QCOMPARE(e.message(), QStringLiteral("''12.5'' is not a valid integer value"));
        }
        QCOMPARE(counted.connects, 1);
        QVERIFY(word.isConnected());
        const auto failed = documentsTitled(exportCaption("12", QStringLiteral("کسر")));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().text, mainBodyText(*page_));
        QCOMPARE(failed.first().fontNamesComplex.first(), family);
        QVERIFY(failed.first().heights.first() != 12.5f);
        QVERIFY(failed.first().visible);

        sendToWordProcessor(counted, articleInput(QStringLiteral("درست"), QStringLiteral("20")));
        QCOMPARE(counted.connects, 1);
        QVERIFY(!word.isConnected());
        const auto next = documentsTitled(exportCaption("12", QStringLiteral("درست")));
        QCOMPARE(next.size(), 1);
        QCOMPARE(next.first().heightsComplex.first(), 20.0f);
    }

    // A page without "MainBody" gives a blank document with the caption; no family chosen
    // leaves the document's default font.
    void pageWithoutMainBody()
    {
        QFile bare(scratch_.filePath(QStringLiteral("bare.htm")));
        QVERIFY(bare.open(QIODevice::WriteOnly));
        bare.write(
            "<!DOCTYPE html><html dir=\"rtl\"><body><div id=\"Matn\">متن</div></body></html>");
        bare.close();
        viewer::PageBrowser barePage;
        barePage.Navigate(bare.fileName());

        UnoWordProcessor word(options_);
        ExportInput in;
        in.pageText = [&] { return mainBodyText(barePage); };
        in.issueText = QStringLiteral("7");
        in.titleText = QStringLiteral("بی‌متن");
        in.sizeText = QStringLiteral("16");
        sendToWordProcessor(word, in);

        const auto found = documentsTitled(exportCaption("7", QStringLiteral("بی‌متن")));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().text, QString());
        for (const QString& name : found.first().fontNames)
            QVERIFY(!name.isEmpty());
    }

    // No office to be had: the export fails at connecting, saying what is missing.
    void officeMissingOrSilent_data()
    {
        QTest::addColumn<QString>("soffice");
        QTest::addColumn<QString>("message");
        QTest::newRow("not installed")
            << "/nonexistent/program/soffice"
            << "LibreOffice Writer was not found at /nonexistent/program/soffice: install the "
               "package libreoffice-writer";
        QTest::newRow("never answers") << "/bin/true"
                                       << "LibreOffice did not answer within 1 s";
    }
    void officeMissingOrSilent()
    {
        QFETCH(QString, soffice);
        QFETCH(QString, message);
        UnoWordProcessorOptions options = options_;
        options.pipeName += QStringLiteral("_none");
        options.sofficePath = soffice;
        options.startTimeout = std::chrono::seconds(1);
        UnoWordProcessor word(options);
        ConnectCounter counted(word);
        bool pageRead = false;
        ExportInput in = articleInput(QStringLiteral("x"), QStringLiteral("12"));
        in.pageText = [&] {
            pageRead = true;
            return QString();
        };
        try {
            sendToWordProcessor(counted, in);
            QFAIL("the export did not fail");
        } catch (const WordProcessorError& e) {
            QCOMPARE(e.message(), message);
        }
        QVERIFY(pageRead);
        QVERIFY(!word.isConnected());
    }

    // A link kept after a failure whose office has gone meanwhile is not used again: the
    // next export starts a new office.
    void lostLinkIsReplaced()
    {
        UnoWordProcessor word(options_);
        QVERIFY_THROWS_EXCEPTION(viewer::ConvertError,
                                 sendToWordProcessor(word, articleInput("x", QStringLiteral("a"))));
        remember(word);
        const qint64 firstOffice = word.startedPid();
        QVERIFY(word.isConnected());
        QVERIFY(stopOffice());
        QTRY_VERIFY_WITH_TIMEOUT(!word.isConnected(), 10000);

        sendToWordProcessor(word, articleInput(QStringLiteral("پس از"), QStringLiteral("10")));
        remember(word);
        QVERIFY(word.startedPid() != 0 && word.startedPid() != firstOffice);
        const auto found = documentsTitled(exportCaption("12", QStringLiteral("پس از")));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().heights.first(), 10.0f);
    }

    // An office that stops answering: the window goes on painting and its timers firing, the
    // busy feedback offers to stop waiting, and stopping ends the export with a clear message.
    // Once the office goes on, the next export connects anew and works.
    void hungOfficeCanBeLetGo_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("hangs while connecting") << false;
        QTest::newRow("hangs on a kept link") << true;
    }
    void hungOfficeCanBeLetGo()
    {
        QFETCH(bool, connected);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        UnoWordProcessor word(options_);
        sendToWordProcessor(word, articleInput(QStringLiteral("پیش"), QStringLiteral("12")));
        remember(word);
        QVERIFY(!started_.isEmpty());
        if (connected) {
            QVERIFY_THROWS_EXCEPTION(
                viewer::ConvertError,
                sendToWordProcessor(word, articleInput("x", QStringLiteral("a"))));
            QVERIFY(word.isConnected());
        }
        const pid_t group = ::getpgid(static_cast<pid_t>(started_.last()));
        QVERIFY(group > 0);
        QCOMPARE(::kill(-group, SIGSTOP), 0);
        struct Resume
        {
            pid_t group;
            ~Resume() { ::kill(-group, SIGCONT); }
        } resume{group};

        PaintCounter window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTimer repaint;
        QObject::connect(&repaint, &QTimer::timeout, &window, [&] { window.update(); });
        repaint.start(50);
        QElapsedTimer offered;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QStringLiteral("BusyWaitWindow") && top->isVisible() &&
                    !offered.isValid()) {
                    offered.start();
                    window.paints = 0;
                    auto* stop = top->findChild<QPushButton*>(QStringLiteral("StopWaiting"));
                    QTimer::singleShot(1000, stop, [stop] { stop->click(); });
                }
        });
        poll.start(50);
        QElapsedTimer waited;
        waited.start();
        try {
            sendToWordProcessor(word, articleInput("ایستاده " + tag, "12"));
            QFAIL("the export did not fail");
        } catch (const WordProcessorError& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("LibreOffice did not answer, and the export was stopped. The "
                                    "next export connects to LibreOffice anew."));
        }
        const qint64 total = waited.elapsed();
        QVERIFY(offered.isValid());
        QVERIFY2(total < 8000, qPrintable(QString::number(total)));
        // Painted while the offer stood, before the reader took it.
        QVERIFY2(window.paints >= 5, qPrintable(QString::number(window.paints)));
        QVERIFY(!word.isConnected());

        QCOMPARE(::kill(-group, SIGCONT), 0);
        sendToWordProcessor(word, articleInput("دوباره " + tag, QStringLiteral("16")));
        const auto found = documentsTitled(exportCaption("12", "دوباره " + tag));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().heights.first(), 16.0f);
        QVERIFY(documentsTitled(exportCaption("12", "ایستاده " + tag)).isEmpty());
    }
};

// Like QTEST_MAIN, but the office is ended however the run ends: an exception escaping a
// test function aborts the run.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestWriterExport test;
    int result = 1;
    try {
        result = QTest::qExec(&test, argc, argv);
    } catch (...) {
        // Already reported by the test run as a failure.
    }
    test.stopOffice();
    return result;
}
#include "TestWriterExport.moc"

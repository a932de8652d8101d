// SPDX-License-Identifier: GPL-3.0-or-later
// The export's sequence around the word processor, with a recording stand-in for it, and
// the busy wait that keeps the window alive while the word processor works.
#include "guard/HeldCommands.h"
#include "output/BusyRun.h"
#include "output/WordExport.h"
#include "output/WordProcessor.h"
#include "output/WordProcessorError.h"
#include "viewer/ConvertError.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <stdexcept>

using namespace output;

namespace {

// Records every call with its value and the thread it came on; fails the named step.
class RecordingWordProcessor final : public WordProcessor
{
public:
    // The text of each recorded call, in order. Tests compare it with fullExport or with slices of
    // it.
    QStringList calls;
    // A prefix. The first recorded call that starts with it throws WordProcessorError after it has
    // been appended, so the failing step itself still shows in calls.
    QString failAt;
    // Connect sets this only after step() returns, so a Connect that throws leaves it false.
    // Disconnect clears it only when it does not throw.
    bool connected = false;
    // One entry per recorded call, parallel to calls. It lets a test check which thread each step
    // ran on.
    QList<QThread*> threads;
    // beginBatch and endBatch bypass step(). They never fail and never appear in calls; a depth of
    // 0 at the end means every begin was matched by an end.
    int batchDepth = 0;
    int batchesEnded = 0;
    // Slows every recorded step. With 100 ms, a full export of nine steps takes at least 900 ms.
    int stepPauseMs = 0; // a word processor that takes its time

    void Connect() override
    {
        step(QStringLiteral("Connect"));
        connected = true;
    }
    bool isConnected() const override { return connected; }
    void setVisible(bool visible) override
    {
        step(QStringLiteral("setVisible ") + (visible ? "true" : "false"));
    }
    void addDocument() override { step(QStringLiteral("addDocument")); }
    void setCaption(const QString& caption) override { step("setCaption " + caption); }
    void connectActiveDocument() override { step(QStringLiteral("connectActiveDocument")); }
    void setSelectionText(const QString& text) override { step("setSelectionText " + text); }
    void setSelectionFontName(const QString& family) override
    {
        step("setSelectionFontName " + family);
    }
    void setSelectionFontSize(float size) override
    {
        step("setSelectionFontSize " + QString::number(size));
    }
    void Disconnect() override
    {
        step(QStringLiteral("Disconnect"));
        connected = false;
    }
    void beginBatch() override { ++batchDepth; }
    void endBatch() override
    {
        --batchDepth;
        ++batchesEnded;
    }

private:
    void step(const QString& call)
    {
        calls << call;
        threads << QThread::currentThread();
        QThread::msleep(stepPauseMs);
        if (!failAt.isEmpty() && call.startsWith(failAt))
            throw WordProcessorError(QStringLiteral("failed: ") + call);
    }
};

// pageText is a callback that logs each time it runs, so a test can check how often the export
// reads the page. The default size "18" gives the step "setSelectionFontSize 18".
ExportInput input(QStringList* log, const QString& sizeText = QStringLiteral("18"))
{
    ExportInput in;
    in.pageText = [log] {
        *log << QStringLiteral("pageText");
        return QStringLiteral("عنوان\nنویسنده\nمتن مقاله");
    };
    in.issueText = QStringLiteral("12");
    in.titleText = QStringLiteral("T");
    in.familyText = QStringLiteral("Noto Naskh Arabic");
    in.sizeText = sizeText;
    return in;
}

// The expected calls of one export starting from a disconnected processor. Later tests pick index
// 3 (caption), 5 (text), 6 (family) and 7 (size) from it. The caption is the fixed prefix, the
// issue, " - " and the title.
const QStringList fullExport{
    QStringLiteral("Connect"),
    QStringLiteral("setVisible true"),
    QStringLiteral("addDocument"),
    QStringLiteral("setCaption مجله کاورش شماره 12 - T"),
    QStringLiteral("connectActiveDocument"),
    QStringLiteral("setSelectionText عنوان\nنویسنده\nمتن مقاله"),
    QStringLiteral("setSelectionFontName Noto Naskh Arabic"),
    QStringLiteral("setSelectionFontSize 18"),
    QStringLiteral("Disconnect"),
};

} // namespace

class TestExportSteps final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stepsInOrderOffTheGuiThread()
    {
        RecordingWordProcessor word;
        QStringList log;
        // The log must show pageText read exactly once. Every recorded step must have run on a
        // thread other than the test's.
        sendToWordProcessor(word, input(&log));
        QCOMPARE(log, QStringList{QStringLiteral("pageText")});
        QCOMPARE(word.calls, fullExport);
        QVERIFY(!word.connected);
        for (QThread* thread : std::as_const(word.threads))
            QVERIFY(thread != QThread::currentThread());
    }

    void captionAndEmptyValues_data()
    {
        QTest::addColumn<QString>("issue");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        QTest::newRow("issue and title") << "12"
                                         << "T"
                                         << "مجله کاورش شماره 12 - T";
        // With both values empty, nothing is trimmed or dropped: the caption keeps the space
        // before the issue and the bare " - " at the end.
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "مجله کاورش شماره  - ";
        QTest::newRow("persian title")
            << "۳"
            << "درباره‌ی شعر"
            << "مجله کاورش شماره ۳ - درباره‌ی شعر";
    }
    void captionAndEmptyValues()
    {
        QFETCH(QString, issue);
        QFETCH(QString, title);
        QFETCH(QString, caption);
        RecordingWordProcessor word;
        ExportInput in;
        // familyText is left at its default, so the font-name step carries an empty family. With
        // Connect at index 0, caption is at 3 and text at 5.
        in.pageText = [] { return QString(); };
        in.issueText = issue;
        in.titleText = title;
        in.sizeText = QStringLiteral("12");
        sendToWordProcessor(word, in);
        // No text and no family are handed over as they are; the export goes on.
        QCOMPARE(word.calls.at(3), "setCaption " + caption);
        QCOMPARE(word.calls.at(5), QStringLiteral("setSelectionText "));
        QCOMPARE(word.calls.at(6), QStringLiteral("setSelectionFontName "));
        QCOMPARE(word.calls.last(), QStringLiteral("Disconnect"));
    }

    // A failing step stops the export there; once connected, the link stays for the next
    // export, which then does not connect again.
    void failureStopsAtItsStep_data()
    {
        QTest::addColumn<int>("failing");
        // One row per step, named by the first word of its call; the row value is the index of the
        // step that throws.
        for (int i = 0; i < fullExport.size(); ++i)
            QTest::newRow(qPrintable(fullExport.at(i).section(' ', 0, 0))) << i;
    }
    void failureStopsAtItsStep()
    {
        QFETCH(int, failing);
        RecordingWordProcessor word;
        word.failAt = fullExport.at(failing);
        QStringList log;
        try {
            sendToWordProcessor(word, input(&log));
            QFAIL("the export did not fail");
        } catch (const WordProcessorError& e) {
            QCOMPARE(e.message(), "failed: " + fullExport.at(failing));
        }
        QCOMPARE(word.calls, fullExport.mid(0, failing + 1));
        // Only a failing Connect (index 0) leaves the processor unconnected; a failure at any
        // later step leaves the link up.
        QCOMPARE(word.connected, failing > 0);
        // The document's batch opens before the new document and is closed however it ends.
        QCOMPARE(word.batchDepth, 0);
        // The batch starts after setVisible (index 1) and before addDocument (index 2). A failure
        // at 0 or 1 therefore ends no batch. For example, failing at 4 (connectActiveDocument)
        // gives exactly one ended batch.
        QCOMPARE(word.batchesEnded, failing >= 2 ? 1 : 0);

        word.failAt.clear();
        word.calls.clear();
        sendToWordProcessor(word, input(&log));
        // While still connected, the next export skips Connect and its calls are fullExport
        // without the first entry. After a failed Connect, it repeats the whole sequence.
        QCOMPARE(word.calls, failing > 0 ? fullExport.mid(1) : fullExport);
    }

    void sizeNotAnIntegerFailsAtItsStep_data()
    {
        QTest::addColumn<QString>("size");
        QTest::newRow("fraction") << "12.5";
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "ab";
    }
    void sizeNotAnIntegerFailsAtItsStep()
    {
        QFETCH(QString, size);
        RecordingWordProcessor word;
        QStringList log;
        try {
            sendToWordProcessor(word, input(&log, size));
            QFAIL("the export did not fail");
        } catch (const viewer::ConvertError& e) {
            // The expected message wraps the raw size text in doubled single quotes, e.g.
            // "''12.5'' is not a valid integer value".
            QCOMPARE(e.message(), "''" + size + "'' is not a valid integer value");
        }
        // Text and family are in the document, the size is not, and the link stays.
        QCOMPARE(word.calls, fullExport.mid(0, 7));
        QCOMPARE(word.batchDepth, 0);
        QCOMPARE(word.batchesEnded, 1);
        QVERIFY(word.connected);

        word.calls.clear();
        // "-3" is a valid integer and goes through as it is; no range check stops it.
        sendToWordProcessor(word, input(&log, QStringLiteral("-3")));
        // Still connected, so the export starts at setVisible, and the size step moves from index
        // 7 to 6.
        QCOMPARE(word.calls.first(), QStringLiteral("setVisible true"));
        QCOMPARE(word.calls.at(6), QStringLiteral("setSelectionFontSize -3"));
        QCOMPARE(word.calls.last(), QStringLiteral("Disconnect"));
    }

    // The window keeps painting and timers keep running while the work blocks, under a
    // busy cursor that is gone afterwards.
    void busyRunKeepsTheEventLoopGoing()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int ticks = 0;
        bool busyCursorSeen = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            const QCursor* cursor = QApplication::overrideCursor();
            busyCursorSeen = busyCursorSeen || (cursor && cursor->shape() == Qt::BusyCursor);
        });
        // A 10 ms timer over 400 ms of work could tick about 40 times. Requiring only 5 ticks
        // proves the loop ran during runBusy while leaving room for a slow machine.
        timer.start(10);
        QThread* worker = nullptr;
        // The work receives a stop flag that it ignores here. runBusy returns only once the work
        // has ended.
        const BusyOutcome outcome = runBusy([&](const std::atomic<bool>&) {
            worker = QThread::currentThread();
            QThread::msleep(400);
        });
        QCOMPARE(outcome, BusyOutcome::Done);
        QVERIFY(worker && worker != QThread::currentThread());
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QVERIFY(busyCursorSeen);
        // runBusy must remove the busy cursor it set; a null override cursor means none is left.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void busyRunRaisesTheWorkersErrorHere()
    {
        try {
            // The exception is thrown on the worker thread and must reach this thread unchanged.
            // The cursor check below shows that cleanup also happens on the error path.
            runBusy([](const std::atomic<bool>&) {
                throw WordProcessorError(QStringLiteral("LibreOffice did not answer"));
            });
            QFAIL("no error");
        } catch (const WordProcessorError& e) {
            QCOMPARE(e.message(), QStringLiteral("LibreOffice did not answer"));
        }
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // Work that never ends on its own: after the set time a window offers to stop waiting;
    // taking the offer abandons the work, which sees it, and the call returns at once. Mouse
    // and keys meanwhile reach only that window.
    void busyWaitCanBeStopped()
    {
        QWidget window;
        QPushButton* button = new QPushButton(QStringLiteral("x"), &window);
        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();

        // Atomic, because the worker thread writes it and the test thread reads it.
        std::atomic<bool> sawStop{false};
        bool abandoned = false;
        QWidget* offer = nullptr;
        QElapsedTimer offered;
        QTimer poll;
        // Every 50 ms until the offer appears, this clicks the main window's button; those clicks
        // must be kept from the button, so clicks stays 0. It finds the offer by the object name
        // BusyWaitWindow, then clicks its StopWaiting button 100 ms later.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (offer)
                return;
            // Through the window system, as a reader's click comes.
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                              button->mapTo(&window, button->rect().center()));
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QStringLiteral("BusyWaitWindow") && top->isVisible())
                    offer = top;
            if (offer) {
                offered.start();
                auto* stop = offer->findChild<QPushButton*>(QStringLiteral("StopWaiting"));
                QVERIFY(stop);
                QTimer::singleShot(100, stop, [stop] {
                    QWidget* top = stop->window();
                    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                                      stop->mapTo(top, stop->rect().center()));
                });
            }
        });
        poll.start(50);
        QElapsedTimer waited;
        waited.start();
        BusyOptions options;
        options.waitingText = QStringLiteral("منتظر");
        // The offer may show only after 600 ms, which is the lower bound checked on the elapsed
        // time below.
        options.offerAfter = std::chrono::milliseconds(600);
        options.abandon = [&] { abandoned = true; };
        const BusyOutcome outcome = runBusy(
            [&sawStop](const std::atomic<bool>& stopped) {
                QElapsedTimer limit;
                limit.start();
                // Loops until the stop flag is set, with a 20 s cap so the worker ends even if the
                // flag never comes.
                while (!stopped && limit.elapsed() < 20000)
                    QThread::msleep(10);
                sawStop = stopped.load();
            },
            options);
        QCOMPARE(outcome, BusyOutcome::Stopped);
        QVERIFY(offer);
        QVERIFY2(waited.elapsed() >= 600 && waited.elapsed() < 5000,
                 qPrintable(QString::number(waited.elapsed())));
        // Stopping must take effect soon after the offer appeared: well under 2 s, against the 20
        // s the work would otherwise run.
        QVERIFY(offered.elapsed() < 2000);
        QVERIFY(abandoned);
        // runBusy returns without waiting for the abandoned work, so the worker may see the flag
        // only afterwards; QTRY_VERIFY polls until it does.
        QTRY_VERIFY(sawStop);
        QCOMPARE(clicks, 0);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // Once the wait is over, a click through the window system reaches the button again.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          button->mapTo(&window, button->rect().center()));
        QCOMPARE(clicks, 1);
    }

    // The send button pressed again over the bus while the export waits for the word
    // processor meets the refusal a click meets: one document, and the window that says what
    // the program waits for shows at once, not after its time.
    void secondPressDuringTheExportIsRefused()
    {
        QWidget window;
        auto* send = new QPushButton(QStringLiteral("send"), &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        RecordingWordProcessor wordProcessor;
        // At 100 ms per step, the first export takes about 900 ms, so a press posted at 200 ms
        // arrives while it is still running.
        wordProcessor.stepPauseMs = 100;
        QStringList log;
        QObject::connect(send, &QPushButton::clicked,
                         [&] { sendToWordProcessor(wordProcessor, input(&log)); });
        bool offerSeen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                offerSeen = offerSeen || (top->objectName() == QStringLiteral("BusyWaitWindow") &&
                                          top->isVisible());
        });
        poll.start(20);
        // The second press goes through guard::postCommand rather than a direct click, to test the
        // path named above.
        QTimer::singleShot(200, [send] { guard::postCommand(send, [send] { send->click(); }); });
        send->click();
        QTest::qWait(500);
        // Exactly one addDocument shows that the second press started no second export.
        QCOMPARE(wordProcessor.calls.count(QStringLiteral("addDocument")), 1);
        QVERIFY(offerSeen);
    }

    // Last: it ends the application's event loops. The program ending during a wait (its
    // window closed) abandons the work and returns at once; the export raises nothing then.
    void programEndingDoesNotWait()
    {
        // Connect blocks for up to 60 s, until abandonLink sets the flag. Because isConnected() is
        // always false, every export reaches Connect and hangs there.
        class Hanging final : public WordProcessor
        {
        public:
            std::atomic<bool> abandoned{false};
            void Connect() override
            {
                QElapsedTimer limit;
                limit.start();
                while (!abandoned && limit.elapsed() < 60000)
                    QThread::msleep(10);
            }
            bool isConnected() const override { return false; }
            void setVisible(bool) override {}
            void addDocument() override {}
            void setCaption(const QString&) override {}
            void connectActiveDocument() override {}
            void setSelectionText(const QString&) override {}
            void setSelectionFontName(const QString&) override {}
            void setSelectionFontSize(float) override {}
            void Disconnect() override {}
            void abandonLink() override { abandoned = true; }
        } word;
        QApplication::setQuitOnLastWindowClosed(true);
        auto* window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // What closing the last window does while the application's loop runs.
        QTimer::singleShot(300, window, [window] {
            window->close();
            QCoreApplication::exit(0);
        });
        QStringList log;
        QElapsedTimer waited;
        waited.start();
        sendToWordProcessor(word, input(&log));
        // Returning in under 3 s, against the 60 s Connect would otherwise block, shows the export
        // stopped waiting once the program began to end.
        QVERIFY2(waited.elapsed() < 3000, qPrintable(QString::number(waited.elapsed())));
        QVERIFY(word.abandoned);
    }
};

// QTEST_MAIN builds a QApplication, which the widget tests need. Qt Test runs the slots in the
// order they are declared, which keeps programEndingDoesNotWait last.
QTEST_MAIN(TestExportSteps)
#include "TestExportSteps.moc"

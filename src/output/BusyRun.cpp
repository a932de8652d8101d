// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/BusyRun.h"

#include "guard/HeldCommands.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace output {

namespace {

// What the worker and the waiting caller share; the worker keeps it alive after the caller has
// stopped waiting.
struct Job
{
    std::function<void(const std::atomic<bool>&)> work;
    std::atomic<bool> stopped{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false; // under mutex
    std::exception_ptr failure;
    QEventLoop* loop = nullptr; // GUI thread only
};

class BusyCursor final
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor)); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Holds mouse and keys back from every window but the one offering to stop, so that no other
// command starts meanwhile; paint and close events still pass, unlike in a loop that excludes
// all user input (a window manager's close counts as input there).
class InputHold final : public QObject
{
public:
    InputHold() { qApp->installEventFilter(this); }
    ~InputHold() override { qApp->removeEventFilter(this); }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

    void allow(QWidget* window) { allowed_ = window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!guard::isUserInput(event))
            return false;
        // Input reaches a window first and then its widget: both must belong to the window
        // that offers to stop.
        if (allowed_) {
            if (const auto* window = qobject_cast<QWindow*>(watched);
                window && window == allowed_->windowHandle())
                return false;
            if (const auto* widget = qobject_cast<QWidget*>(watched);
                widget && (widget == allowed_ || allowed_->isAncestorOf(widget)))
                return false;
        }
        if (event->type() == QEvent::ShortcutOverride)
            event->accept(); // taken: no shortcut fires
        return true;
    }

private:
    QPointer<QWidget> allowed_;
};

// The window that offers to stop waiting; closing it stops too.
class StopOffer final : public QDialog
{
public:
    StopOffer(const QString& text, QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("BusyWaitWindow"));
        setWindowTitle(QStringLiteral("در انتظار"));
        setLayoutDirection(Qt::RightToLeft);
        // Closing the main window must still end the program while this shows.
        setAttribute(Qt::WA_QuitOnClose, false);
        auto* layout = new QHBoxLayout(this);
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
        auto* stop = new QPushButton(QStringLiteral("توقف انتظار"), this);
        stop->setObjectName(QStringLiteral("StopWaiting"));
        layout->addWidget(stop);
        connect(stop, &QPushButton::clicked, this, &QDialog::reject);
    }
};

} // namespace

BusyOutcome runBusy(const std::function<void(const std::atomic<bool>& stopped)>& work,
                    const BusyOptions& options)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) {
        const std::atomic<bool> never{false};
        work(never);
        return BusyOutcome::Done;
    }

    const auto job = std::make_shared<Job>();
    job->work = work;
    std::thread([job] {
        try {
            job->work(job->stopped);
        } catch (...) {
            job->failure = std::current_exception();
        }
        {
            const std::lock_guard lock(job->mutex);
            job->done = true;
        }
        job->ended.notify_all();
        if (auto* instance = QCoreApplication::instance(); instance && !job->stopped)
            QMetaObject::invokeMethod(
                instance,
                [job] {
                    if (job->loop)
                        job->loop->quit();
                },
                Qt::QueuedConnection);
    }).detach();

    const auto isDone = [&job] {
        const std::lock_guard lock(job->mutex);
        return job->done;
    };

    bool stoppedByReader = false;
    {
        const BusyCursor cursor;
        InputHold hold;
        QEventLoop loop;
        std::unique_ptr<StopOffer> offer;
        QTimer offerTimer;
        offerTimer.setSingleShot(true);
        // A command from outside meets the same refusal as a click: the window that offers to
        // stop says at once what the program waits for.
        guard::Busy busy([&] {
            QApplication::beep();
            if (!offer)
                offerTimer.start(0);
        });
        QObject::connect(&offerTimer, &QTimer::timeout, &loop, [&] {
            offer = std::make_unique<StopOffer>(options.waitingText, QApplication::activeWindow());
            QObject::connect(offer.get(), &QDialog::rejected, &loop, [&] {
                stoppedByReader = true;
                loop.quit();
            });
            hold.allow(offer.get());
            busy.allow(offer.get());
            offer->show();
            offer->raise();
        });
        offerTimer.start(options.offerAfter);
        job->loop = &loop;
        if (!isDone())
            loop.exec();
        job->loop = nullptr;
    }

    if (isDone()) {
        if (job->failure)
            std::rethrow_exception(job->failure);
        return BusyOutcome::Done;
    }
    job->stopped = true;
    if (options.abandon)
        options.abandon();
    std::unique_lock lock(job->mutex);
    job->ended.wait_for(lock, options.settle, [&job] { return job->done; });
    return stoppedByReader ? BusyOutcome::Stopped : BusyOutcome::Quitting;
}

} // namespace output

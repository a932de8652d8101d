// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window on an X server of the test's own, with and without a window manager:
// what the user sees is read back from the server's screen.
#include "ArticleRows.h"
#include "ProgramFolder.h"
#include "XServer.h"
#include "app/Application.h"
#include "app/Fonts.h"
#include "app/LogoForm.h"
#include "app/MainForm.h"
#include "guard/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <atomic>
#include <thread>

using testsupport::article;

using app::TMainForm;

namespace {

std::vector<tools::ArticleRow> rows()
{
    return {article(1, 1, QStringLiteral("یکم"), QStringLiteral("نویسنده")),
            article(2, 2, QStringLiteral("دوم"), QStringLiteral("نویسنده"),
                    QStringLiteral("متن مقاله"))};
}

QElapsedTimer startedClock()
{
    QElapsedTimer clock;
    clock.start();
    return clock;
}

struct Sample
{
    qint64 at;
    double match;
};

// Reads the splash's area of the screen every few milliseconds from a thread of its own, since
// the start does not return to the event loop while the splash is up. Once, it covers the area
// for a moment: the splash must then paint itself again. Then it clicks the picture, which
// closes the splash only once the start has ended and takes input again.
class SplashWatch final
{
public:
    SplashWatch(const QString& display, const QRect& area, const QImage& picture, qint64 coverAt,
                const QPoint& clickAt)
        : clock_(startedClock()), thread_([=, this] {
              XConnection x(display);
              bool covered = false, clicked = false;
              while (!stop_) {
                  const qint64 now = clock_.elapsed();
                  if (!covered && now >= coverAt) {
                      covered = true;
                      coverStart_ = now;
                      x.cover(area, 150);
                      coverEnd_ = clock_.elapsed();
                      continue;
                  }
                  if (covered && !clicked && now >= coverEnd_ + 300) {
                      clicked = true;
                      x.click(clickAt);
                      clickedAt_ = clock_.elapsed();
                  }
                  samples_.push_back({now, opaqueMatch(picture, x.grab(area))});
                  std::this_thread::sleep_for(std::chrono::milliseconds(25));
              }
          })
    {
    }
    ~SplashWatch() { finish(); }

    qint64 elapsed() const { return clock_.elapsed(); }
    void finish()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    const std::vector<Sample>& samples() const { return samples_; }
    qint64 coverStart() const { return coverStart_; }
    qint64 coverEnd() const { return coverEnd_; }
    qint64 clickedAt() const { return clickedAt_; }

private:
    QElapsedTimer clock_;
    std::atomic<bool> stop_{false};
    std::atomic<qint64> coverStart_{-1};
    std::atomic<qint64> coverEnd_{-1};
    std::atomic<qint64> clickedAt_{-1};
    std::vector<Sample> samples_;
    std::thread thread_;
};

QString describe(const std::vector<Sample>& samples)
{
    QStringList parts;
    for (const Sample& s : samples)
        parts << QStringLiteral("%1ms:%2").arg(s.at).arg(s.match, 0, 'f', 2);
    return parts.join(u' ');
}

} // namespace

class TestDesktop final : public QObject
{
    Q_OBJECT

public:
    explicit TestDesktop(XServer& server) : server_(server) {}

private:
    XServer& server_;
    QStringList messages_;

    void useWindowManager(bool on) { QVERIFY(server_.setWindowManager(on)); }

    static void windowManagerRows()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("without a window manager") << false;
        QTest::newRow("under a window manager") << true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        app::installFontSubstitutions();
        QVERIFY(server_.setLayouts(QStringLiteral("us,ir")));
    }

    void init()
    {
        messages_.clear();
        guard::MessageBox::setPresenter(
            [this](guard::MessageBox::Kind, const QString& text) { messages_ << text; });
    }

    void cleanup() { guard::MessageBox::setPresenter({}); }

    void splashShowsItsPicture_data() { windowManagerRows(); }

    // The splash's picture is on screen for the catalogue build and the whole pause, and comes
    // back when something covered it meanwhile.
    void splashShowsItsPicture()
    {
        QFETCH(bool, windowManager);
        useWindowManager(windowManager);
        ProgramFolder folder(rows());
        TMainForm form(folder.path());
        const QImage picture(QStringLiteral(":/art/splash.png"));
        QVERIFY(!picture.isNull());
        const QRect area(app::desktopCentre(picture.size()), picture.size());
        constexpr qint64 coverAt = 1300;
        // A point of the frame's left edge, where the picture is drawn (white lets clicks through).
        QPoint onPicture(0, picture.height() / 2);
        while (onPicture.x() < picture.width() && (picture.pixel(onPicture) & 0xffffff) == 0xffffff)
            onPicture.rx() += 1;
        onPicture.rx() += 3;
        SplashWatch watch(server_.display(), area, picture, coverAt, area.topLeft() + onPicture);
        const qint64 shown = watch.elapsed();
        form.show(); // the first show: splash, catalogue, pause
        const qint64 ended = watch.elapsed();
        watch.finish();
        QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(u'\n')));
        QVERIFY2(ended - shown >= 2000, qPrintable(QString::number(ended - shown)));
        QVERIFY(watch.coverStart() >= 0 && watch.clickedAt() >= 0 &&
                watch.clickedAt() < ended - 200);

        const auto& samples = watch.samples();
        const QString seen = describe(samples);
        auto first = std::find_if(samples.begin(), samples.end(),
                                  [](const Sample& s) { return s.match >= 0.95; });
        QVERIFY2(first != samples.end() && first->at - shown <= 1200, qPrintable(seen));
        bool repainted = false;
        for (const Sample& s : samples) {
            if (s.at < first->at || s.at > ended - 100)
                continue;
            if (s.at >= watch.coverStart() - 30 && s.at <= watch.coverEnd() + 250)
                continue; // covered, then painting again
            QVERIFY2(s.match >= 0.95, qPrintable(seen));
            repainted = repainted || s.at > watch.coverEnd();
        }
        QVERIFY2(repainted, qPrintable(seen));
    }

    void errorBoxAboveSplash_data() { windowManagerRows(); }

    // A first show that fails leaves the splash on screen, kept on top; the error box that says
    // why must stand above it, all of it readable.
    void errorBoxAboveSplash()
    {
        QFETCH(bool, windowManager);
        useWindowManager(windowManager);
        guard::MessageBox::setPresenter({}); // the real box
        ProgramFolder folder(rows(), {});    // no cover at all: the first show fails
        TMainForm form(folder.path());
        XConnection x(server_.display());
        double onScreen = -1;
        QString text;
        QElapsedTimer seen;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->windowHandle() || !box->windowHandle()->isExposed())
                return;
            if (!seen.isValid())
                seen.start();
            if (seen.elapsed() < 500) // the window manager stacks it meanwhile
                return;
            const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage shown = x.grab(QRect(box->mapToGlobal(QPoint(0, 0)), box->size()));
            qint64 same = 0;
            for (int yy = 0; yy < drawn.height(); ++yy)
                for (int xx = 0; xx < drawn.width(); ++xx)
                    same += drawn.pixel(xx, yy) == shown.pixel(xx, yy);
            onScreen = double(same) / double(drawn.width() * drawn.height());
            text = box->text();
            box->accept();
        });
        poll.start(50);
        form.show();
        poll.stop();
        QVERIFY2(text.contains(QStringLiteral("0.jpg")), qPrintable(text));
        QVERIFY2(onScreen >= 0.95, qPrintable(QString::number(onScreen)));

        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        for (QWidget* w : windows)
            if (w->objectName() == QLatin1String("LogoForm"))
                delete w; // left for the reader to click away
    }

    // The window is painted at its maximized size from its first frame on, and stays so when
    // the page's view first shows.
    void mainWindowMaximizedFromFirstFrame()
    {
        useWindowManager(true);
        ProgramFolder folder(rows());
        TMainForm form(folder.path());
        QList<QSize> painted;
        int madeAnew = 0;
        struct Log final : QObject
        {
            QWidget* window;
            QList<QSize>* painted;
            int* madeAnew;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (watched == window && event->type() == QEvent::Paint)
                    *painted << window->size();
                if (watched == window && event->type() == QEvent::WinIdChange &&
                    window->windowHandle() && window->windowHandle()->isExposed())
                    ++*madeAnew;
                return false;
            }
        } log;
        log.window = &form;
        log.painted = &painted;
        log.madeAnew = &madeAnew;
        form.installEventFilter(&log);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::qWait(1000); // whatever the window manager does, it does now
        const QRect available = form.screen()->availableGeometry();
        QVERIFY(form.isMaximized());
        QCOMPARE(form.width(), available.width());
        QVERIFY2(form.height() > available.height() - 60,
                 qPrintable(QString::number(form.height())));
        const QSize full = form.size();
        QVERIFY(!painted.isEmpty());
        for (const QSize& size : painted)
            QCOMPARE(size, full);

        QVERIFY(form.ShowATitle(2, QStringLiteral("دوم - نویسنده")));
        QTest::qWait(1500);
        QVERIFY(form.isMaximized());
        QCOMPARE(form.size(), full);
        for (const QSize& size : painted)
            QCOMPARE(size, full);
        QCOMPARE(madeAnew, 0);
        QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(u'\n')));
    }

    // Entering a control that takes right-to-left text switches the keyboard to the Persian
    // layout; entering the mirrored catalogue tree or a left-to-right box switches nothing.
    void keyboardLayoutPerControl()
    {
        useWindowManager(true);
        ProgramFolder folder(rows());
        TMainForm form(folder.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(form.ShowATitle(2, QStringLiteral("دوم - نویسنده"))); // the find group enabled
        XConnection x(server_.display());
        const struct
        {
            const char* control;
            int group; // 0 "us", 1 "ir"
        } table[] = {
            {"JvTreeView1", 0},      {"AdvEdit_SearchCurrentText", 1},
            {"JvFSizeComboBox1", 0}, {"JvFontComboBox1", 0},
            {"ComboBox1", 0},        {"Edit_Title", 0},
        };
        auto* neutral = form.findChild<QWidget*>(QStringLiteral("AdvGlowButton5"));
        QVERIFY(neutral);
        for (const auto& row : table) {
            auto* control = form.findChild<QWidget*>(QString::fromLatin1(row.control));
            QVERIFY2(control && control->isEnabled(), row.control);
            neutral->setFocus();
            QTest::qWait(100);
            x.lockKeyboardGroup(0);
            control->setFocus();
            QVERIFY2(control->hasFocus(), row.control);
            QTest::qWait(300);
            QVERIFY2(x.keyboardGroup() == row.group, qPrintable(QStringLiteral("%1: group %2")
                                                                    .arg(QLatin1String(row.control))
                                                                    .arg(x.keyboardGroup())));
        }
        x.lockKeyboardGroup(0);
    }
};

int main(int argc, char** argv)
{
    XServer server;
    QString error;
    if (!server.start(&error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    qputenv("DISPLAY", server.display().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    app::Application application(argc, argv);
    TestDesktop test(server);
    return QTest::qExec(&test, argc, argv);
}

#include "TestDesktop.moc"

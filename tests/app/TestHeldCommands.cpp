// SPDX-License-Identifier: GPL-3.0-or-later
// Commands from outside (what the accessibility bus posts) against the command in progress:
// held through waits, message boxes and dialogs, acting on a modal window's own controls as a
// click would, refused as a click is while a busy wait takes no input, in the order they came
// and before the reader's own input that follows, never twice and never inside another.
#include "app/Application.h"
#include "guard/HeldCommands.h"

#include <QDialog>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Runs posted events inside a wait for `ms`, as the page's waits do.
void waitInside(int ms)
{
    const guard::Wait wait;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

class Dialog final : public QDialog
{
public:
    explicit Dialog(QWidget* parent) : QDialog(parent), button(new QPushButton(this))
    {
        (new QVBoxLayout(this))->addWidget(button);
    }
    QPushButton* button;
};

int visibleDialogs()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<QDialog*>(w) && w->isVisible() ? 1 : 0;
    return n;
}

} // namespace

class TestHeldCommands final : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> main_;
    QPushButton* mainButton_ = nullptr;
    QStringList log_;

    void settle() { QTRY_VERIFY_WITH_TIMEOUT(visibleDialogs() == 0, 5000); }

private Q_SLOTS:
    void initTestCase()
    {
        main_ = std::make_unique<QWidget>();
        mainButton_ = new QPushButton(main_.get());
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    }

    void init() { log_.clear(); }

    // Inside a wait nothing from outside runs; afterwards the commands run in the order they
    // came, once the command that waited has gone on to its end.
    void heldThroughAWaitInOrder()
    {
        QTimer::singleShot(0, [this] {
            log_ << "command starts";
            QTimer::singleShot(10, [this] {
                guard::postCommand(mainButton_, [this] { log_ << "first"; });
                guard::postCommand(mainButton_, [this] { log_ << "second"; });
            });
            waitInside(200);
            log_ << "command goes on";
            waitInside(50);
            log_ << "command ends";
        });
        QTRY_COMPARE(log_.size(), 5);
        QCOMPARE(log_, (QStringList{"command starts", "command goes on", "command ends", "first",
                                    "second"}));
    }

    // While a modal window is up: a command on its own controls runs there, as a click would;
    // one on the window it blocks waits until the command that opened it has ended, dialog and
    // all. Two commands that each open a modal window open them one after the other.
    void modalWindows_data()
    {
        QTest::addColumn<bool>("onTheDialog");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("on the dialog's button")
            << true << QStringList{"opened", "dialog button", "closed", "command ends"};
        QTest::newRow("on the window it blocks")
            << false << QStringList{"opened", "closed", "command ends", "main button"};
    }

    void modalWindows()
    {
        QFETCH(bool, onTheDialog);
        QFETCH(QStringList, expected);
        Dialog dialog(main_.get());
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(50, [&] {
                if (onTheDialog)
                    guard::postCommand(dialog.button, [&] { log_ << "dialog button"; });
                else
                    guard::postCommand(mainButton_, [&] { log_ << "main button"; });
            });
            QTimer::singleShot(300, &dialog, &QDialog::accept);
            log_ << "opened";
            dialog.exec();
            log_ << "closed";
            waitInside(50);
            log_ << "command ends";
        });
        QTRY_COMPARE(log_.size(), expected.size());
        QTest::qWait(50);
        QCOMPARE(log_, expected);
    }

    void twoCommandsOpenTheirWindowsInTurn()
    {
        int mostAtOnce = 0;
        int opened = 0;
        const auto open = [&] {
            Dialog dialog(main_.get());
            ++opened;
            QTimer::singleShot(100, &dialog, &QDialog::accept);
            QTimer::singleShot(50, [&] { mostAtOnce = std::max(mostAtOnce, visibleDialogs()); });
            dialog.exec();
        };
        guard::postCommand(mainButton_, open);
        guard::postCommand(mainButton_, open);
        QTRY_COMPARE(opened, 2);
        settle();
        QCOMPARE(mostAtOnce, 1);
    }

    // A dialog opened from a dialog: a second press on the first dialog's button waits for the
    // second dialog to close, then acts while the first is still up.
    void nestedDialogs()
    {
        Dialog outer(main_.get());
        int innerOpened = 0;
        int mostAtOnce = 0;
        bool outerUpAtSecond = false;
        QObject::connect(outer.button, &QPushButton::clicked, [&] {
            ++innerOpened;
            Dialog inner(&outer);
            QTimer::singleShot(50, [&] { mostAtOnce = std::max(mostAtOnce, visibleDialogs()); });
            QTimer::singleShot(150, &inner, &QDialog::accept);
            inner.exec();
            if (innerOpened == 2) {
                outerUpAtSecond = outer.isVisible();
                outer.accept();
            }
        });
        QTimer::singleShot(20, [&] {
            guard::postCommand(outer.button, [&] { outer.button->click(); });
            guard::postCommand(outer.button, [&] { outer.button->click(); });
        });
        QTimer::singleShot(10000, &outer, &QDialog::accept); // should the second never come
        outer.exec();
        QCOMPARE(innerOpened, 2);
        QCOMPARE(mostAtOnce, 2); // the outer and one inner
        QVERIFY(outerUpAtSecond);
    }

    // A busy wait takes input only in the window it allows: a command elsewhere is refused, as
    // a click there is, and the wait is told; one on the allowed window runs.
    void busyWaitRefusesAsAClickIs()
    {
        QWidget offer;
        auto* stop = new QPushButton(&offer);
        int refused = 0;
        QStringList ran;
        {
            guard::Busy busy([&] { ++refused; });
            QEventLoop loop;
            QTimer::singleShot(20, [&] {
                guard::postCommand(mainButton_, [&] { ran << "main"; });
                busy.allow(&offer);
                guard::postCommand(stop, [&] { ran << "stop"; });
            });
            QTimer::singleShot(200, &loop, &QEventLoop::quit);
            loop.exec();
        }
        QTest::qWait(50);
        QCOMPARE(ran, QStringList{"stop"});
        QCOMPARE(refused, 1);
    }

    void controlGoneBeforeItsTurn()
    {
        auto* button = new QPushButton(main_.get());
        bool ran = false;
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(10, [&] { guard::postCommand(button, [&] { ran = true; }); });
            QTimer::singleShot(30, [&] { delete button; });
            waitInside(100);
        });
        QTest::qWait(300);
        QVERIFY(!ran);
    }

    // The reader's key that comes once a wait is over goes after the commands it held.
    void heldCommandsGoBeforeTheNextKey()
    {
        struct KeyLog final : public QObject
        {
            QStringList& log;
            explicit KeyLog(QStringList& l) : log(l) {}
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::KeyPress)
                    log << "key";
                return false;
            }
        } keyLog(log_);
        mainButton_->installEventFilter(&keyLog);
        main_->activateWindow();
        mainButton_->setFocus();
        QTimer::singleShot(0, [this] {
            QTimer::singleShot(
                10, [this] { guard::postCommand(mainButton_, [this] { log_ << "command"; }); });
            waitInside(100);
            // As the window system delivers it: to the window first.
            QTest::keyClick(main_->windowHandle(), Qt::Key_A);
        });
        QTRY_COMPARE(log_.size(), 2);
        QCOMPARE(log_, (QStringList{"command", "key"}));
    }
};

int main(int argc, char** argv)
{
    app::Application application(argc, argv);
    TestHeldCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestHeldCommands.moc"

// SPDX-License-Identifier: GPL-3.0-or-later

#include "guard/HeldCommands.h"

#include "guard/Handler.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace guard {
namespace {

Q_LOGGING_CATEGORY(lcHeld, "kavresh.held")

struct Held
{
    QPointer<QObject> context;
    std::function<void()> command;
};

// A modal window and the level of the event loop its modal run takes place in (the one after
// the level it was shown at). Closed, it stays listed until that run has returned.
struct Modal
{
    QPointer<QWidget> window;
    int loopLevel = 0;
};

struct BusyWait
{
    std::function<void()> refused;
    QPointer<QWidget> allowed;
};

// GUI thread only, as the waits, the posting and the modal runs are.
int depth = 0;
int busCalls = 0;
std::vector<BusyWait*> busyWaits;
std::vector<Held> held;
std::vector<Modal> modals;

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

bool within(const QObject* object, const QWidget* window)
{
    for (const QObject* o = object; o != nullptr; o = o->parent())
        if (o == window)
            return true;
    return false;
}

bool isOpenModal(const QWidget* window)
{
    return window != nullptr && window->isVisible() && window->isModal();
}

void drain();

QTimer& drainTimer()
{
    static QTimer* timer = [] {
        auto* t = new QTimer(qApp);
        t->setSingleShot(true);
        QObject::connect(t, &QTimer::timeout, t, &drain);
        return t;
    }();
    return *timer;
}

void scheduleDrain(int ms = 0)
{
    if (held.empty() || qApp == nullptr)
        return;
    QTimer& timer = drainTimer();
    if (!timer.isActive() || (ms == 0 && timer.interval() != 0))
        timer.start(ms);
}

// Follows modal windows as they show and close: which one is on top, and whether the run of
// one that closed has returned.
class ModalWatch final : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        auto* window = qobject_cast<QWidget*>(watched);
        if (window == nullptr || !window->isWindow() || !window->isModal())
            return false;
        if (event->type() == QEvent::Show) {
            const int level = loopLevel();
            // A run that closed above this level has returned.
            std::erase_if(modals, [&](const Modal& m) {
                return !m.window || m.window == window ||
                       (!isOpenModal(m.window) && m.loopLevel > level);
            });
            modals.push_back({window, level + 1});
        }
        scheduleDrain();
        return false;
    }
};

void watchModals()
{
    static ModalWatch* watch = nullptr;
    if (watch == nullptr && qApp != nullptr) {
        watch = new ModalWatch;
        watch->setParent(qApp);
        qApp->installEventFilter(watch);
    }
}

enum class Verdict { Run, Hold, Unwinding, Refuse, Gone };

Verdict verdict(const Held& command)
{
    if (!command.context)
        return Verdict::Gone;
    if (depth > 0)
        return Verdict::Hold;
    if (!busyWaits.empty()) {
        const QWidget* allowed = busyWaits.back()->allowed;
        return allowed != nullptr && within(command.context, allowed) ? Verdict::Run
                                                                      : Verdict::Refuse;
    }
    const int level = loopLevel();
    std::erase_if(modals, [&](const Modal& m) {
        return !m.window || (!isOpenModal(m.window) && m.loopLevel > level);
    });
    if (modals.empty()) {
        // A modal window shown before anything was watched: its run is the one going on.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return Verdict::Run;
        modals.push_back({modal, level});
    }
    const Modal& top = modals.back();
    // The command that opened it goes on until its run has returned.
    if (!isOpenModal(top.window))
        return Verdict::Unwinding;
    // On the modal window's own controls, as a click there, but not inside a run nested in it.
    return within(command.context, top.window) && level <= top.loopLevel ? Verdict::Run
                                                                         : Verdict::Hold;
}

const char* describe(const QObject* context)
{
    return context != nullptr ? context->metaObject()->className() : "?";
}

// Runs the commands that may run, oldest first; a command that ran may have changed what the
// others may do, so the look starts again from the oldest.
void drain()
{
    bool unwinding = false;
    for (std::size_t i = 0; i < held.size();) {
        switch (verdict(held[i])) {
        case Verdict::Hold:
            ++i;
            break;
        case Verdict::Unwinding:
            unwinding = true;
            ++i;
            break;
        case Verdict::Gone:
            qCInfo(lcHeld) << "a command from outside was not run: its control is gone";
            held.erase(held.begin() + std::ptrdiff_t(i));
            break;
        case Verdict::Refuse: {
            qCInfo(lcHeld).noquote()
                << "a command from outside on" << describe(held[i].context)
                << "was refused: the program waits and takes no input but the waiting window's";
            held.erase(held.begin() + std::ptrdiff_t(i));
            if (const auto refused = busyWaits.back()->refused)
                refused();
            i = 0;
            break;
        }
        case Verdict::Run: {
            const Held command = std::move(held[i]);
            held.erase(held.begin() + std::ptrdiff_t(i));
            runHandler(command.command);
            i = 0;
            break;
        }
        }
    }
    // Nothing tells when the run of a modal window that closed has returned: look again soon.
    if (unwinding)
        scheduleDrain(10);
}

} // namespace

Wait::Wait()
{
    watchModals();
    ++depth;
}

Wait::~Wait()
{
    // Not run here: the command that waited goes on first.
    if (--depth == 0)
        scheduleDrain();
}

Busy::Busy(std::function<void()> refused)
{
    watchModals();
    busyWaits.push_back(new BusyWait{std::move(refused), nullptr});
}

Busy::~Busy()
{
    delete busyWaits.back();
    busyWaits.pop_back();
    scheduleDrain();
}

void Busy::allow(QWidget* window)
{
    busyWaits.back()->allowed = window;
    scheduleDrain();
}

void postCommand(QObject* context, std::function<void()> command)
{
    if (context == nullptr)
        return;
    watchModals();
    held.push_back({context, std::move(command)});
    scheduleDrain();
}

BusCall::BusCall()
{
    ++busCalls;
}

BusCall::~BusCall()
{
    --busCalls;
}

bool inBusCall()
{
    return busCalls > 0;
}

void beforeUserInput()
{
    if (!held.empty())
        drain();
}

bool isUserInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace guard

// SPDX-License-Identifier: GPL-3.0-or-later

#include "XServer.h"

#include <QDeadlineTimer>
#include <QThread>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Tries done every 20 ms until it holds or the deadline passes; done runs once before the first
// expiry check, so 0 ms still gives one try, and 5000 ms about 250.
bool waitFor(const std::function<bool()>& done, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Returning 0 drops a failed request instead of letting Xlib's default handler end the process;
// checkWindow relies on this when the property names a window that no longer exists.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// Reads one WINDOW item of _NET_SUPPORTING_WM_CHECK from the given window; a missing property,
// another type or a count other than one gives None.
Window checkWindow(Display* display, Window on)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = None;
    if (XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        if (count == 1)
            found = *reinterpret_cast<Window*>(data);
        XFree(data);
    }
    return found;
}

// A window manager announces itself on the root window, by a window of its own that names
// itself; one that has gone leaves the root's word behind, but not its window.
bool windowManagerPresent(const QString& name)
{
    // Opens its own connection on each call, so waitFor can poll it repeatedly.
    Display* display = XOpenDisplay(name.toLatin1().constData());
    if (display == nullptr)
        return false;
    // The handler is process-wide and stays set after this function returns.
    XSetErrorHandler(ignoreErrors);
    const Window child = checkWindow(display, DefaultRootWindow(display));
    // After a window manager exits, the root's property names a destroyed window; reading that
    // window fails, gives None, and present is false.
    const bool present = child != None && checkWindow(display, child) == child;
    XCloseDisplay(display);
    return present;
}

} // namespace

XServer::~XServer()
{
    // The window manager is stopped while its display still runs; each process gets up to 5 s to
    // end.
    setWindowManager(false);
    server_.terminate();
    server_.waitForFinished(5000);
}

// On failure returns false with *error set, so error must not be null.
bool XServer::start(QString* error)
{
    // -displayfd picks a free display and says which once the server takes connections.
    server_.setProgram(QStringLiteral("Xvfb"));
    // A single 1600x1000 screen at depth 24, which grab's reading of pixels as RGB depends on;
    // -nolisten tcp keeps connections local.
    server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                          QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp")});
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start();
    if (!server_.waitForStarted(10000)) {
        *error = QStringLiteral("cannot start Xvfb: ") + server_.errorString();
        return false;
    }
    // Reads stdout until a newline, 20 s, or the server's exit; waitForReadyRead returns within
    // 200 ms, so each condition is rechecked often.
    const QDeadlineTimer deadline(20000);
    QByteArray out;
    while (!out.contains('\n') && !deadline.hasExpired() && server_.state() == QProcess::Running) {
        server_.waitForReadyRead(200);
        out += server_.readAllStandardOutput();
    }
    if (!out.contains('\n')) {
        *error = QStringLiteral("Xvfb did not start: ") +
                 QString::fromLocal8Bit(server_.readAllStandardError());
        return false;
    }
    // The line holds the display number: "99\n" gives ":99".
    display_ = u':' + QString::fromLatin1(out.trimmed());
    return true;
}

bool XServer::setWindowManager(bool running)
{
    // Already in the wanted state: nothing to do, so each test may call this freely.
    if (running == windowManagerRunning())
        return true;
    if (!running) {
        // The announcement on the root outlives the process, so success waits up to 5 s until
        // windowManagerPresent sees it gone.
        wm_.terminate();
        wm_.waitForFinished(5000);
        return waitFor([this] { return !windowManagerPresent(display_); }, 5000);
    }
    // openbox inherits the environment with DISPLAY pointed at this server; its output is
    // discarded.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    wm_.setProcessEnvironment(env);
    wm_.setProgram(QStringLiteral("openbox"));
    wm_.setArguments({});
    wm_.setStandardOutputFile(QProcess::nullDevice());
    wm_.setStandardErrorFile(QProcess::nullDevice());
    wm_.start();
    // Fails if openbox does not start within 10 s or does not announce itself within another 10 s.
    if (!wm_.waitForStarted(10000) ||
        !waitFor([this] { return windowManagerPresent(display_); }, 10000))
        return false;
    // It announces itself before it manages windows: wait until it frames a window of ours,
    // mapping it anew now and then, since a map in the moment before it took over goes unseen.
    Display* display = XOpenDisplay(display_.toLatin1().constData());
    if (display == nullptr)
        return false;
    const Window root = DefaultRootWindow(display);
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    // A framing window manager reparents the probe into a frame, so its parent is no longer the
    // root.
    const auto framed = [&] {
        Window parentOf = None, rootOf = None;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(display, probe, &rootOf, &parentOf, &children, &count);
        if (children != nullptr)
            XFree(children);
        return parentOf != root;
    };
    bool managed = false;
    // Up to 20 rounds of 500 ms, about 10 s; unmapping and mapping again gives openbox a new map
    // each round, and XSync sends both before polling.
    for (int attempt = 0; attempt < 20 && !managed; ++attempt) {
        XUnmapWindow(display, probe);
        XMapWindow(display, probe);
        XSync(display, False);
        managed = waitFor(framed, 500);
    }
    // Destroyed whatever the outcome, so no probe stays on the test's screen.
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
    return managed;
}

bool XServer::setLayouts(const QString& layouts)
{
    // Runs setxkbmap synchronously on this display; "us,ir" makes groups 0 and 1 in that order,
    // and only exit code 0 counts as success.
    return QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-display"), display_,
                                                           QStringLiteral("-layout"), layouts}) ==
           0;
}

// display_ is null when the display cannot be opened; only the destructor checks for that.
XConnection::XConnection(const QString& display)
    : display_(XOpenDisplay(display.toLatin1().constData()))
{
}

XConnection::~XConnection()
{
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

QImage XConnection::grab(const QRect& rect) const
{
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), rect.x(), rect.y(),
                              static_cast<unsigned>(rect.width()),
                              static_cast<unsigned>(rect.height()), AllPlanes, ZPixmap);
    // A failed read returns an empty image, which opaqueMatch scores 0 because its size differs.
    if (image == nullptr)
        return {};
    QImage result(rect.size(), QImage::Format_RGB32);
    // X pixel values carry no alpha, so 0xff000000 makes each pixel opaque.
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x)
            result.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xff000000u);
    XDestroyImage(image);
    return result;
}

int XConnection::keyboardGroup() const
{
    XkbStateRec state{};
    // The group XKB reports for the core keyboard; 0 is the first layout given to setLayouts.
    XkbGetState(display_, XkbUseCoreKbd, &state);
    return state.group;
}

void XConnection::lockKeyboardGroup(int group) const
{
    XkbLockGroup(display_, XkbUseCoreKbd, static_cast<unsigned>(group));
    // Synced so the lock is in force before the caller moves focus and reads the group back.
    XSync(display_, False);
}

void XConnection::cover(const QRect& rect, int milliseconds) const
{
    // override_redirect keeps the window manager from framing or moving the window, so the green
    // area sits exactly on rect.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True; // no window manager in between
    attributes.background_pixel = 0x00ff00;
    const Window window = XCreateWindow(
        display_, DefaultRootWindow(display_), rect.x(), rect.y(),
        static_cast<unsigned>(rect.width()), static_cast<unsigned>(rect.height()), 0,
        CopyFromParent, InputOutput, nullptr, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, window);
    // Synced after mapping and after destroying, so the area stays covered for the whole sleep and
    // is bare on return; the calling thread blocks meanwhile.
    XSync(display_, False);
    QThread::msleep(static_cast<unsigned long>(milliseconds));
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

void XConnection::click(const QPoint& point) const
{
    const Window root = DefaultRootWindow(display_);
    Window target = root;
    int x = point.x(), y = point.y();
    // Each pass asks which child of the current target holds the point and descends into it,
    // recomputing x and y against the new target; it stops where no child is there.
    for (;;) { // down to the innermost window under the point
        Window child = None;
        int cx = 0, cy = 0;
        if (!XTranslateCoordinates(display_, root, target, point.x(), point.y(), &cx, &cy,
                                   &child) ||
            child == None)
            break;
        target = child;
        XTranslateCoordinates(display_, root, target, point.x(), point.y(), &x, &y, &child);
    }
    // Sent to the innermost window with propagation on, so if it selects no button events they go
    // on to the nearest ancestor that does.
    for (const int type : {ButtonPress, ButtonRelease}) {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.display = display_;
        event.xbutton.window = target;
        event.xbutton.root = root;
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.x_root = point.x();
        event.xbutton.y_root = point.y();
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        // The release carries Button1Mask because the button is still down as it is released.
        event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        XSendEvent(display_, target, True,
                   type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    XSync(display_, False);
}

double opaqueMatch(const QImage& picture, const QImage& screen)
{
    // A grab of another size, including the empty one grab returns on failure, scores 0.
    if (screen.size() != picture.size())
        return 0;
    const QImage pic = picture.convertToFormat(QImage::Format_RGB32);
    qint64 opaque = 0, same = 0;
    for (int y = 0; y < pic.height(); ++y) {
        for (int x = 0; x < pic.width(); ++x) {
            const QRgb p = pic.pixel(x, y);
            // Pure white picture pixels are skipped, as the splash leaves them see-through.
            if ((p & 0xffffff) == 0xffffff)
                continue;
            ++opaque;
            const QRgb s = screen.pixel(x, y);
            // Within 8 per channel counts as the same: 1000 non-white pixels with 960 matching
            // give 0.96.
            if (std::abs(qRed(p) - qRed(s)) <= 8 && std::abs(qGreen(p) - qGreen(s)) <= 8 &&
                std::abs(qBlue(p) - qBlue(s)) <= 8)
                ++same;
        }
    }
    // A picture with no non-white pixel scores 0 rather than dividing by zero.
    return opaque == 0 ? 0 : double(same) / double(opaque);
}

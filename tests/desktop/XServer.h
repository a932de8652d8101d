// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>

typedef struct _XDisplay Display;

// An X server of the test's own (Xvfb), with a window manager (openbox) started and stopped on
// demand: what a user sees on a desktop, read back from the server's screen.
class XServer final
{
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts the server; the error says why not.
    bool start(QString* error);
    QString display() const { return display_; }

    bool setWindowManager(bool running);
    bool windowManagerRunning() const { return wm_.state() == QProcess::Running; }

    // Keyboard layouts of the server, as setxkbmap takes them ("us,ir").
    bool setLayouts(const QString& layouts);

private:
    QProcess server_;
    QProcess wm_;
    QString display_;
};

// A connection of its own to the server, usable from any one thread.
class XConnection final
{
public:
    explicit XConnection(const QString& display);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    bool isOpen() const { return display_ != nullptr; }
    // What the screen shows in the rectangle (global coordinates).
    QImage grab(const QRect& rect) const;
    // The active XKB group of the core keyboard.
    int keyboardGroup() const;
    void lockKeyboardGroup(int group) const;
    // Maps a plain window over the rectangle for a moment, then takes it away: what lay below
    // must then paint itself again.
    void cover(const QRect& rect, int milliseconds) const;
    // A left click at the point, sent to the window there as a mouse would.
    void click(const QPoint& point) const;

private:
    Display* display_ = nullptr;
};

// The share of the picture's opaque (not pure white) pixels that the screen shows unchanged.
double opaqueMatch(const QImage& picture, const QImage& screen);

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A print server of the test's own: cupsd with every folder of its own in a temporary folder,
// listening on a free port of 127.0.0.1, with one queue whose device keeps what it is sent in
// a file. It never touches the system's print service or /etc/cups. It stops with the object,
// and with the test process should that die first.
class PrintServer final
{
public:
    PrintServer();
    ~PrintServer();
    PrintServer(const PrintServer&) = delete;
    PrintServer& operator=(const PrintServer&) = delete;

    // Starts cupsd (again on the same port after a stop) and, the first time, adds the queue.
    bool start(QString* error);
    void stop();

    // What CUPS_SERVER takes: "127.0.0.1:PORT".
    QString address() const;
    static QString queue() { return QStringLiteral("kavresh-test"); }
    // The file the queue's device writes each job into.
    QString received() const;

    // Runs one of CUPS's administration tools (cupsdisable, cupsreject …) on this server.
    bool administer(const QString& tool, const QStringList& arguments, QString* error);

private:
    bool writeConfiguration(QString* error);

    QTemporaryDir dir_;
    QProcess cupsd_;
    int port_ = 0;
    bool queueAdded_ = false;
};

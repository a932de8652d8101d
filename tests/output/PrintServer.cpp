// SPDX-License-Identifier: GPL-3.0-or-later

#include "PrintServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Searches only these three folders, not PATH. An empty result means not found, which start()
// reports as a missing cupsd.
QString tool(const QString& name)
{
    return QStandardPaths::findExecutable(
        name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin")});
}

// Listening on port 0 lets the system pick a free port. It is read back, and the socket closes
// when probe leaves scope. A result of 0 means the listen failed, and start() treats that as an
// error.
int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Opening WriteOnly creates or truncates the file. On failure, error gets the path followed by
// Qt's error string.
bool writeFile(const QString& path, const QString& text, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

} // namespace

// Merged channels let start() report cupsd's stderr and stdout together in one readAll() when it
// fails.
PrintServer::PrintServer()
{
    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    // cupsd stays in the foreground (-f), so it is our child to the end: it goes with us.
    cupsd_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// stop() returns at once when cupsd was never started or has already ended.
PrintServer::~PrintServer()
{
    stop();
}

QString PrintServer::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

// Lies inside the temporary folder. start() builds the queue's device URI from this path, so the
// test reads jobs back here.
QString PrintServer::received() const
{
    return dir_.filePath(QStringLiteral("received.pdf"));
}

bool PrintServer::writeConfiguration(QString* error)
{
    const QDir root(dir_.path());
    // mkpath also succeeds for folders that already exist, so a restart after stop() passes this
    // step with the tree in place.
    for (const char* folder : {"conf", "bin/backend", "spool/temp", "cache", "state", "log"})
        if (!root.mkpath(QString::fromLatin1(folder))) {
            *error =
                QStringLiteral("cannot make %1").arg(root.filePath(QString::fromLatin1(folder)));
            return false;
        }
    // The system's filters and helpers, and our device beside them. It runs as the server's
    // user when only its owner may run it.
    for (const char* part : {"filter", "daemon", "cgi-bin", "driver", "monitor", "notifier"}) {
        const QString name = QString::fromLatin1(part);
        // The result of QFile::link is not checked, so a link that cannot be made (for example,
        // one that already exists on a restart) does not stop the setup.
        QFile::link(QStringLiteral("/usr/lib/cups/") + name,
                    root.filePath(QStringLiteral("bin/") + name));
    }
    const QString backend = root.filePath(QStringLiteral("bin/backend/kavresh-file"));
    // The device is copied only once; a restart reuses the copy already in the folder.
    if (!QFile::exists(backend) &&
        !QFile::copy(QStringLiteral(KAVRESH_PRINT_SERVER_DIR "/kavresh-file"), backend)) {
        *error = QStringLiteral("cannot copy the test device to %1").arg(backend);
        return false;
    }
    // Leaves only the owner's read, write and execute bits; group and others lose all access. The
    // call's result is not checked.
    QFile::setPermissions(backend, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Every path cupsd writes to is built from %1, the temporary folder. Only DataDir and
    // DocumentRoot point at the system's shared files.
    const QString files =
        QStringLiteral("ServerRoot %1/conf\nServerBin %1/bin\nDataDir /usr/share/cups\n"
                       "DocumentRoot /usr/share/cups/doc-root\nRequestRoot %1/spool\n"
                       "TempDir %1/spool/temp\nCacheDir %1/cache\nStateDir %1/state\n"
                       "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                       "PageLog %1/log/page_log\nPrintcap %1/printcap\nFileDevice Yes\n")
            .arg(dir_.path());
    // Nobody but this machine, no browsing, no authentication; jobs and their files are kept
    // so that the test can read them back.
    const QString server =
        QStringLiteral("Listen 127.0.0.1:%1\nBrowsing No\nLogLevel info\n"
                       "PreserveJobHistory Yes\nPreserveJobFiles Yes\nDefaultAuthType None\n"
                       "<Location />\nOrder allow,deny\nAllow 127.0.0.1\n</Location>\n"
                       "<Location /admin>\nOrder allow,deny\nAllow 127.0.0.1\n</Location>\n"
                       "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n")
            .arg(port_);
    // && stops at the first failed write, so error holds that file's message and the second file
    // is not attempted.
    return writeFile(root.filePath(QStringLiteral("conf/cups-files.conf")), files, error) &&
           writeFile(root.filePath(QStringLiteral("conf/cupsd.conf")), server, error);
}

// The steps run in a fixed order: the configuration needs the port, the copied binary must exist
// before launch, and lpadmin needs a listening server. port_ is picked once and kept, so a restart
// after stop() uses the same address, and the queue's settings still match it.
bool PrintServer::start(QString* error)
{
    const QString system = tool(QStringLiteral("cupsd"));
    if (system.isEmpty()) {
        *error = QStringLiteral("cupsd not found (Debian package cups-daemon)");
        return false;
    }
    if (!dir_.isValid()) {
        *error = dir_.errorString();
        return false;
    }
    if (port_ == 0)
        port_ = freePort();
    if (port_ == 0 || !writeConfiguration(error))
        return false;
    // A copy of its own: a confinement profile for the system's cupsd (AppArmor's keeps it to
    // /etc/cups and /var/spool/cups) must not apply to a server whose folders are the test's.
    const QString cupsd = dir_.filePath(QStringLiteral("bin/cupsd"));
    if (!QFile::exists(cupsd) && !QFile::copy(system, cupsd)) {
        *error = QStringLiteral("cannot copy %1 to %2").arg(system, cupsd);
        return false;
    }
    // -f keeps cupsd in the foreground, so QProcess tracks it and the parent-death signal set in
    // the constructor applies. -c and -s name the two files just written.
    cupsd_.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"),
                         dir_.filePath(QStringLiteral("conf/cupsd.conf")), QStringLiteral("-s"),
                         dir_.filePath(QStringLiteral("conf/cups-files.conf"))});
    if (!cupsd_.waitForStarted(10000)) {
        *error = QStringLiteral("cupsd did not start: ") + cupsd_.errorString();
        return false;
    }
    // Ready once it takes connections; ten seconds at most.
    const QDeadlineTimer deadline(10000);
    for (;;) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port_));
        if (probe.waitForConnected(200))
            break;
        // A cupsd that has already exited ends the wait at once rather than after the full
        // deadline. Each failed try costs up to 200 ms plus a 50 ms pause.
        if (cupsd_.state() != QProcess::Running || deadline.hasExpired()) {
            QFile log(dir_.filePath(QStringLiteral("log/error_log")));
            // If the error log was never written, opening it fails and readAll() returns nothing.
            // The message then carries only cupsd's own merged output.
            log.open(QIODevice::ReadOnly);
            *error = QStringLiteral("cupsd does not listen on %1:\n").arg(address()) +
                     QString::fromUtf8(cupsd_.readAll() + log.readAll());
            // Stopping here keeps a cupsd that runs but never listens from outliving the failed
            // start.
            stop();
            return false;
        }
        QThread::msleep(50);
    }
    // queueAdded_ is set only when lpadmin succeeds. A failed attempt is therefore tried again on
    // the next start, and a successful one is never repeated.
    if (queueAdded_)
        return true;
    // -p names the queue, -E enables it, -v gives the device URI "kavresh-file:" followed by
    // received(), and -P gives the test PPD.
    queueAdded_ =
        administer(QStringLiteral("lpadmin"),
                   {QStringLiteral("-p"), queue(), QStringLiteral("-E"), QStringLiteral("-v"),
                    QStringLiteral("kavresh-file:") + received(), QStringLiteral("-P"),
                    QStringLiteral(KAVRESH_PRINT_SERVER_DIR "/test-printer.ppd")},
                   error);
    return queueAdded_;
}

// Sends SIGTERM and waits up to 5 s; if cupsd is still running, SIGKILL follows with another 5 s
// wait.
void PrintServer::stop()
{
    if (cupsd_.state() == QProcess::NotRunning)
        return;
    cupsd_.terminate();
    if (!cupsd_.waitForFinished(5000)) {
        cupsd_.kill();
        cupsd_.waitForFinished(5000);
    }
}

bool PrintServer::administer(const QString& name, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool(name), QStringList{QStringLiteral("-h"), address()} + arguments);
    if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = name + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAll()) +
                 process.errorString();
        return false;
    }
    return true;
}

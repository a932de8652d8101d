// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/OfficeLauncher.h"

#include "output/WordProcessorError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace output {

namespace {

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString findOffice(const QString& preferred)
{
    // A non-empty preferred path is either used or refused outright. There is no fallback to PATH,
    // so a wrong path raises an error that names it.
    if (!preferred.isEmpty()) {
        if (isExecutableFile(preferred))
            return preferred;
        throw WordProcessorError(
            QCoreApplication::translate("output", "LibreOffice Writer was not found at %1: install "
                                                  "the package libreoffice-writer")
                .arg(preferred));
    }
    // PATH is searched first. The program folder fixed at build time is tried only when PATH has
    // no soffice, and only if the file there is an executable file.
    QString found = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (found.isEmpty() && isExecutableFile(QStringLiteral(KAVRESH_LO_PROGRAM_DIR "/soffice")))
        found = QStringLiteral(KAVRESH_LO_PROGRAM_DIR "/soffice");
    if (found.isEmpty())
        throw WordProcessorError(QCoreApplication::translate(
            "output", "LibreOffice Writer was not found: install the package libreoffice-writer"));
    return found;
}

qint64 startOffice(const QString& soffice, const QString& pipeName,
                   const QStringList& extraArguments)
{
    // For example, pipeName "kav1" gives "--accept=pipe,name=kav1;urp;". The fixed flags skip
    // crash recovery, the splash and the start centre. Extra arguments follow them.
    QStringList arguments{QStringLiteral("--accept=pipe,name=%1;urp;").arg(pipeName),
                          QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                          QStringLiteral("--nodefault")};
    arguments += extraArguments;
    QProcess office;
    office.setProgram(soffice);
    office.setArguments(arguments);
    // The office outlives us: it must not hold on to our terminal or our output pipes.
    office.setStandardInputFile(QProcess::nullDevice());
    office.setStandardOutputFile(QProcess::nullDevice());
    office.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    // startDetached fills pid with the launcher's id. The local QProcess owns no child, so leaving
    // this function does not stop the office. A failed start throws, naming the launcher path.
    if (!office.startDetached(&pid))
        throw WordProcessorError(
            QCoreApplication::translate("output", "LibreOffice could not be started (%1)")
                .arg(soffice));
    return pid;
}

} // namespace output

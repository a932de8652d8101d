// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

namespace output {

// The office's launcher: the given path when there is one, else soffice on PATH, else the
// one in LibreOffice's program folder. Raises WordProcessorError naming the package to
// install when there is none.
QString findOffice(const QString& preferred = {});

// Starts an office that accepts UNO links on the named pipe, detached from this program
// (it keeps running when we end). Returns the launcher's process id. When an office already
// runs on the same user profile, the launcher hands the request to it and ends.
qint64 startOffice(const QString& soffice, const QString& pipeName,
                   const QStringList& extraArguments);

} // namespace output

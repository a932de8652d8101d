// SPDX-License-Identifier: GPL-3.0-or-later

#include "viewer/ScriptResource.h"

#include "viewer/PageError.h"

#include <QCoreApplication>
#include <QFile>

namespace viewer {

// A failed open throws PageError carrying both the path and QFile's reason, so the message says
// which script is missing and why.
QString scriptResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PageError(QCoreApplication::translate(
                            "viewer", "The page script \"%1\" is missing from the program: %2")
                            .arg(path, file.errorString()));
    // The whole resource is read in one call and decoded as UTF-8.
    return QString::fromUtf8(file.readAll());
}

} // namespace viewer

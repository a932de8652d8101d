// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace archive {

// The connection string that opens a Jet archive file, as the program writes it.
inline QString jetConnectionString(const QString& file)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security "
                          "Info=False;")
        .arg(file);
}

} // namespace archive

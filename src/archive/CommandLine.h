// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The start the archive's command-line programs share.

#include <QCommandLineParser>
#include <QCoreApplication>

namespace archive {

// Names the program and gives the parser its description, --help and --version. The version
// is the project's, which each program's build defines as KAVRESH_VERSION.
inline void describeProgram(QCommandLineParser& parser, const QString& name,
                            const QString& description)
{
    QCoreApplication::setApplicationName(name);
    QCoreApplication::setApplicationVersion(QStringLiteral(KAVRESH_VERSION));
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addVersionOption();
}

} // namespace archive

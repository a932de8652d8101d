// SPDX-License-Identifier: GPL-3.0-or-later
// kavresh-build-archive: writes the archive file from article sources.

#include "ArchiveWriter.h"
#include "archive/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <exception>

// Builds the archive file from a command line of one output path followed by any number of article
// files or folders. With no positional arguments at all, the help text goes to stderr and the exit
// code is 2. All sources are read into rows before anything is written, so a refused source stops
// the run before the archive exists. A std::exception from reading or writing is printed to stderr
// with the program name and gives exit code 1. On success, the output path and article count are
// printed and 0 is returned.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    archive::describeProgram(
        parser, QStringLiteral("kavresh-build-archive"),
        QStringLiteral("Writes the archive (a Jet 4 .mdb file with the table Kavresh) from article "
                       "source files. Folders are searched for *.txt files. Nothing is written "
                       "when any source is refused."));
    parser.addPositionalArgument(QStringLiteral("output"),
                                 QStringLiteral("The .mdb file to write."));
    parser.addPositionalArgument(QStringLiteral("sources"),
                                 QStringLiteral("Article files and folders."),
                                 QStringLiteral("[sources...]"));
    parser.process(app);

    QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }
    const QString output = args.takeFirst();
    try {
        const auto rows = tools::readArticleSources(args);
        tools::writeArchive(output, rows);
        std::printf("%s: %zu articles\n", qPrintable(output), rows.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kavresh-build-archive: %s\n", e.what());
        return 1;
    }
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProgramFolder.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <stdexcept>

// Lays out DB, Htm and Pics in a temporary folder; writes the archive; copies the built-in page
// template when templateText is empty, otherwise writes the given text as UTF-8; saves one
// solid-colour JPEG per cover issue; and links the reader. Throws if the folder cannot be made.
ProgramFolder::ProgramFolder(const std::vector<tools::ArticleRow>& rows, const QList<int>& covers,
                             const QString& templateText)
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    QDir root(dir_.path());
    root.mkpath(QStringLiteral("DB"));
    root.mkpath(QStringLiteral("Htm"));
    root.mkpath(QStringLiteral("Pics"));
    tools::writeArchive(root.filePath(QStringLiteral("DB/Kavresh.mdb")), rows);
    const QString page = root.filePath(QStringLiteral("Htm/Paper.htm"));
    if (templateText.isEmpty()) {
        QFile::copy(QStringLiteral(KAVRESH_PAGE_TEMPLATE), page);
    } else {
        QFile file(page);
        file.open(QIODevice::WriteOnly);
        file.write(templateText.toUtf8());
    }
    for (int issue : covers) {
        QImage cover(120, 160, QImage::Format_RGB32);
        cover.fill(coverColour(issue));
        cover.save(root.filePath(QStringLiteral("Pics/%1.jpg").arg(issue)), "JPG", 95);
    }
    QFile::link(QStringLiteral(KAVRESH_JET_READER),
                root.filePath(QStringLiteral("kavresh-jet-reader")));
}

// Only the archive file goes; the page, covers and link stay.
void ProgramFolder::removeArchive() const
{
    QFile::remove(dir_.filePath(QStringLiteral("DB/Kavresh.mdb")));
}

// The hue steps 47 degrees per issue and wraps at 360, so issue 8 gives 376 % 360 = 16; since 47
// and 360 share no factor, issues 0 to 359 all get different hues.
QColor ProgramFolder::coverColour(int issue)
{
    return QColor::fromHsv((issue * 47) % 360, 200, 200);
}

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tools/ArchiveWriter.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

// A program folder made for one test: the archive written from rows, the page template, cover
// pictures and the archive helper, laid out as the program expects them.
class ProgramFolder final
{
public:
    explicit ProgramFolder(const std::vector<tools::ArticleRow>& rows,
                           const QList<int>& covers = {0}, const QString& templateText = {});

    // With a trailing separator, as the main window takes it.
    QString path() const { return dir_.path() + QLatin1Char('/'); }
    void removeArchive() const;

    // The colour a cover of this issue is painted with, to tell covers apart.
    static QColor coverColour(int issue);

private:
    QTemporaryDir dir_;
};

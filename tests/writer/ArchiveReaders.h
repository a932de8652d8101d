// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Independent readers of an archive file, each giving back the table's rows in file order.

#include "tools/ArchiveWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace readers {

// libmdb, linked in: every value in full, NULL told apart from the empty text by the row's
// null mask.
std::vector<tools::ArticleRow> libmdb(const QString& file);

// The npm package mdb-reader (its own JavaScript implementation): every value, NULL as null.
struct MdbReaderResult
{
    QStringList tables;
    qint64 rowCount = -1;
    QStringList columns; // "Name type size"
    std::vector<tools::ArticleRow> rows;
};
MdbReaderResult mdbReader(const QString& file);

// mdbtools' command-line programs. They cannot tell NULL from the empty text, and cut every
// value at ExportLimit bytes of UTF-8.
inline constexpr int ExportLimit = 199999;
struct ExportRow
{
    QList<QByteArray> fields; // the seven columns as printed
};
std::vector<ExportRow> mdbExport(const QString& file);
QList<QByteArray> mdbJson(const QString& file); // one JSON object per row
// Runs a program; throws when it fails or writes anything to stderr.
QByteArray runTool(const QString& program, const QStringList& args);

} // namespace readers

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPrinter>
#include <QString>

namespace output {

// The printer's settings that go along with a print job.
struct JobSettings
{
    int copies = 1;
    bool collate = true;
    QPrinter::DuplexMode duplex = QPrinter::DuplexAuto;
    bool lastPageFirst = false;
    bool grayScale = false;
    QString paper; // the paper's key, e.g. "A4"
};

JobSettings jobSettings(const QPrinter& printer);

// The options of a print job that carry those settings to the print system, by their IPP names.
QList<QPair<QByteArray, QByteArray>> printJobOptions(const JobSettings& settings);

// Hands a PDF, already laid out for the printer's paper, to the print system as the job's
// document, so that its text and drawings reach the printer as they are. Raises
// viewer::PageError with the print system's reason when it refuses the job. Answers a note for
// the reader when the job was taken but will not print yet (the printer is stopped), else "".
QString sendPdfToPrinter(const QString& pdfPath, const QPrinter& printer);

} // namespace output

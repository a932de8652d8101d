// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/PrintJob.h"

#include "viewer/PageError.h"

#include <QPrinter>
#include <cups/cups.h>

namespace output {

JobSettings jobSettings(const QPrinter& printer)
{
    JobSettings settings;
    settings.copies = printer.copyCount();
    settings.collate = printer.collateCopies();
    settings.duplex = printer.duplex();
    settings.lastPageFirst = printer.pageOrder() == QPrinter::LastPageFirst;
    settings.grayScale = printer.colorMode() == QPrinter::GrayScale;
    settings.paper = printer.pageLayout().pageSize().key();
    return settings;
}

QList<QPair<QByteArray, QByteArray>> printJobOptions(const JobSettings& settings)
{
    QList<QPair<QByteArray, QByteArray>> options;
    const auto add = [&options](const QByteArray& name, const QByteArray& value) {
        options.append({name, value});
    };
    if (settings.copies > 1) {
        add("copies", QByteArray::number(settings.copies));
        add("collate", settings.collate ? "true" : "false");
    }
    switch (settings.duplex) {
    case QPrinter::DuplexNone:
        add("sides", "one-sided");
        break;
    case QPrinter::DuplexLongSide:
        add("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        add("sides", "two-sided-short-edge");
        break;
    case QPrinter::DuplexAuto:
        break; // the printer's own default
    }
    if (settings.lastPageFirst)
        add("outputorder", "reverse");
    if (settings.grayScale)
        add("print-color-mode", "monochrome");
    if (!settings.paper.isEmpty())
        add("media", settings.paper.toUtf8());
    return options;
}

void sendPdfToPrinter(const QString& pdfPath, const QPrinter& printer)
{
    const QByteArray destination = printer.printerName().toUtf8();
    if (destination.isEmpty())
        throw viewer::PageError(
            QStringLiteral("The page could not be printed: no printer chosen."));
    cups_option_t* options = nullptr;
    int count = 0;
    for (const auto& [name, value] : printJobOptions(jobSettings(printer)))
        count = cupsAddOption(name.constData(), value.constData(), count, &options);
    const QByteArray title =
        (printer.docName().isEmpty() ? QStringLiteral("مجله کاورش") : printer.docName()).toUtf8();
    const int job = cupsPrintFile(destination.constData(), pdfPath.toLocal8Bit().constData(),
                                  title.constData(), count, options);
    cupsFreeOptions(count, options);
    if (job == 0)
        throw viewer::PageError(
            QStringLiteral("The page could not be printed on %1: %2")
                .arg(printer.printerName(), QString::fromUtf8(cupsLastErrorString())));
}

} // namespace output

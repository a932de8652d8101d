// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/PrintJob.h"

#include "viewer/PageError.h"

#include <QCoreApplication>
#include <QPrinter>
#include <cstdlib>
#include <cups/cups.h>
#include <memory>

namespace output {

// Copies the print dialog's choices into a plain struct so that option building needs no printer;
// paper is the page size's key, which can be empty when the size has none.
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

// Builds the job's options in a fixed order. For example, 2 copies, collated, long-edge duplex and
// gray scale give copies=2, collate=true, sides=two-sided-long-edge, print-color-mode=monochrome.
QList<QPair<QByteArray, QByteArray>> printJobOptions(const JobSettings& settings)
{
    QList<QPair<QByteArray, QByteArray>> options;
    const auto add = [&options](const QByteArray& name, const QByteArray& value) {
        options.append({name, value});
    };
    // Copies and collate are sent only for more than one copy, so a single copy leaves both to the
    // printer.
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
    // An empty paper key sends no media option, and the printer keeps its own paper.
    if (!settings.paper.isEmpty())
        add("media", settings.paper.toUtf8());
    return options;
}

namespace {

// Bounds both the connection and each later request: 30000 ms to connect, then 30000 / 1000.0 = 30
// s per request.
constexpr int serverLimitMs = 30000;

// Why the print server refused the job, in the reader's words where the reason is a known one.
QString refusal()
{
    // cupsLastError reports only the latest CUPS call, so this must run right after the refused
    // print and before any other request.
    switch (cupsLastError()) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return QCoreApplication::translate("output", "the print server does not answer");
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QCoreApplication::translate("output", "the printer does not take jobs now");
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QCoreApplication::translate("output", "the print server has no such printer");
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
        return QCoreApplication::translate("output", "the print server does not allow it");
    default:
        return QString::fromUtf8(cupsLastErrorString());
    }
}

// A stopped printer takes the job and keeps it: the reader must know that nothing comes out.
bool isStopped(http_t* server, const QByteArray& destination)
{
    cups_dest_t* dest = cupsGetNamedDest(server, destination.constData(), nullptr);
    // A printer the server does not name is treated as not stopped, so the job is reported as sent
    // without a note.
    if (dest == nullptr)
        return false;
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    // The state comes as decimal text. Text that is not a number gives 0, which is not the stopped
    // state.
    const bool stopped = state != nullptr && std::atoi(state) == IPP_PSTATE_STOPPED;
    // Exactly one destination was fetched, so exactly one is freed.
    cupsFreeDests(1, dest);
    return stopped;
}

// Deleter for unique_ptr, so the connection is closed on every path out of sendPdfToPrinter,
// thrown errors included.
struct ServerClose
{
    void operator()(http_t* http) const { httpClose(http); }
};

// The print server, asked within bounds: one that takes the connection and then never answers
// must not hold the reader for good.
std::unique_ptr<http_t, ServerClose> connectToServer()
{
    std::unique_ptr<http_t, ServerClose> http(httpConnect2(
        cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, serverLimitMs, nullptr));
    // Without a timeout callback, a request that waits past the 30 s gives up instead of blocking.
    if (http)
        httpSetTimeout(http.get(), serverLimitMs / 1000.0, nullptr, nullptr);
    return http;
}

} // namespace

QString sendPdfToPrinter(const QString& pdfPath, const QPrinter& printer)
{
    const QByteArray destination = printer.printerName().toUtf8();
    if (destination.isEmpty())
        throw viewer::PageError(QCoreApplication::translate(
            "output", "The page could not be printed: no printer chosen."));
    // Only builds the error; each caller throws it, so every message names the printer and gives a
    // reason.
    const auto refused = [&printer](const QString& reason) {
        return viewer::PageError(
            QCoreApplication::translate("output", "The page could not be printed on %1: %2")
                .arg(printer.printerName(), reason));
    };
    const auto server = connectToServer();
    if (!server)
        throw refused(QCoreApplication::translate("output", "the print server does not answer"));
    cups_option_t* options = nullptr;
    int count = 0;
    // cupsAddOption returns the new count and may reallocate the array, so count is carried from
    // call to call.
    for (const auto& [name, value] : printJobOptions(jobSettings(printer)))
        count = cupsAddOption(name.constData(), value.constData(), count, &options);
    const QByteArray title =
        (printer.docName().isEmpty() ? QStringLiteral("مجله کاورش") : printer.docName()).toUtf8();
    // Returns the job id, or 0 when the server refuses the job.
    const int job =
        cupsPrintFile2(server.get(), destination.constData(), pdfPath.toLocal8Bit().constData(),
                       title.constData(), count, options);
    // The options are freed before the job's result is checked, so a refusal does not leak them.
    cupsFreeOptions(count, options);
    if (job == 0)
        throw refused(refusal());
    // Asked on the same connection, only after the job was taken.
    if (isStopped(server.get(), destination))
        return QCoreApplication::translate("output",
                                           "The page was sent to %1, but the printer is stopped: "
                                           "it keeps the job until it is started again.")
            .arg(printer.printerName());
    // An empty string means there is nothing to tell the reader.
    return QString();
}

} // namespace output

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace viewer {
class PageBrowser;
}

namespace output {

// Opens the print preview of the page as it looks now (reading font, highlights): the page's
// own PDF, of which only the pages in view are drawn. From it the reader prints or saves a
// PDF. Returns when the preview is closed. A page that cannot be rendered closes the preview
// and raises the page's error here; so does a print that fails.
void showPrintPreview(viewer::PageBrowser& page, QWidget* parent);

// Prints the page as it looks now, laid out for the printer's paper and margins and limited
// to its page ranges: the page's own PDF, so text stays text. A PDF file printer gets that PDF
// as it is; a printer of the system gets it as the job's document (printing it through a
// painter would turn the text into shapes).
// Answers the print system's note on the job, as sendPdfToPrinter does.
QString printPage(viewer::PageBrowser& page, QPrinter* printer);

// Prints a PDF made for the printer's paper: a PDF file printer gets a copy of it, a printer of
// the system gets it as the job's document.
QString printPdf(const QString& pdfPath, QPrinter* printer);

} // namespace output

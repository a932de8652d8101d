#pragma once

class QPrinter;
class QWidget;

namespace viewer {
class PageBrowser;
}

namespace output {

// Opens the print preview of the page as it looks now (reading font, highlights), from
// which the reader prints or saves a PDF. Returns when the preview is closed. A page that
// cannot be rendered closes the preview and raises the page's error here.
void showPrintPreview(viewer::PageBrowser& page, QWidget* parent);

// Renders the page as it looks now onto a printer. A PDF file gets the browser's PDF as it
// is; any other printer (the preview, a printer) gets drawPagePictures.
void printPage(viewer::PageBrowser& page, QPrinter* printer);

// Draws the pages of the browser's PDF, laid out for the printer's paper and margins, as
// whole-page pictures. The web engine's own printing onto a printer lays right-to-left
// text out wider than the page and cuts its start off, and drops the margins.
void drawPagePictures(viewer::PageBrowser& page, QPrinter* printer);

} // namespace output

#pragma once

class QWidget;

namespace viewer {
class PageBrowser;
}

namespace output {

// Opens the print preview of the page as it looks now (reading font, highlights), from
// which the reader prints or saves a PDF. Returns when the preview is closed. A page that
// cannot be rendered closes the preview and raises the page's error here.
void showPrintPreview(viewer::PageBrowser& page, QWidget* parent);

} // namespace output

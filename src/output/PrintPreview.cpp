#include "output/PrintPreview.h"

#include "viewer/PageBrowser.h"
#include "viewer/PageError.h"

#include <QPainter>
#include <QPdfDocument>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <exception>

namespace output {

namespace {

// Pictures finer than this only make the preview and the print job heavier.
constexpr int maxPictureDpi = 300;
// The preview's printer has the screen's resolution; its pictures are still zoomed in.
constexpr int minPictureDpi = 150;

bool isPdfFile(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

} // namespace

void drawPagePictures(viewer::PageBrowser& page, QPrinter* printer)
{
    const QTemporaryDir dir;
    if (!dir.isValid())
        throw viewer::PageError(QStringLiteral("The page could not be printed: no room for a "
                                               "temporary file (%1).")
                                    .arg(dir.errorString()));
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(dir.filePath(QStringLiteral("page.pdf")));
    pdf.setPageLayout(printer->pageLayout());
    page.printTo(&pdf);

    QPdfDocument document;
    if (document.load(pdf.outputFileName()) != QPdfDocument::Error::None ||
        document.pageCount() == 0)
        throw viewer::PageError(QStringLiteral("The page could not be printed."));

    QList<int> pages;
    const QPageRanges ranges = printer->pageRanges();
    for (int i = 0; i < document.pageCount(); ++i)
        if (ranges.isEmpty() || ranges.contains(i + 1))
            pages << i;
    if (printer->pageOrder() == QPrinter::LastPageFirst)
        std::reverse(pages.begin(), pages.end());

    // The painter starts at the printable area; each picture covers the whole paper.
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel)
                             .translated(-printer->pageRect(QPrinter::DevicePixel).topLeft());
    const int dpi = std::clamp(printer->resolution(), minPictureDpi, maxPictureDpi);
    const QSizeF inches = printer->pageLayout().fullRect(QPageLayout::Inch).size();
    const QSize pictureSize(qRound(inches.width() * dpi), qRound(inches.height() * dpi));

    QPainter painter;
    if (!painter.begin(printer))
        throw viewer::PageError(QStringLiteral("The printer could not be opened."));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            printer->newPage();
        const QImage picture = document.render(pages.at(i), pictureSize);
        if (picture.isNull())
            throw viewer::PageError(QStringLiteral("The page could not be printed."));
        painter.drawImage(paper, picture);
    }
    painter.end();
}

void printPage(viewer::PageBrowser& page, QPrinter* printer)
{
    if (isPdfFile(*printer))
        page.printTo(printer);
    else
        drawPagePictures(page, printer);
}

void showPrintPreview(viewer::PageBrowser& page, QWidget* parent)
{
    QPrintPreviewDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("پیش‌نمایش چاپ"));
    dialog.setLayoutDirection(Qt::RightToLeft);
    // Given a page layout, the web engine takes its margins instead of the template's
    // @page rule; start from the template's (2 cm at the top, 2.2 cm elsewhere).
    dialog.printer()->setPageMargins(QMarginsF(22, 20, 22, 22), QPageLayout::Millimeter);

    // An exception must not unwind through the preview widget's painting: keep it, close
    // the preview and raise it once the dialog has returned.
    std::exception_ptr failure;
    QObject::connect(
        &dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* printer) {
            if (failure)
                return;
            try {
                printPage(page, printer);
            } catch (...) {
                failure = std::current_exception();
                QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
            }
        });
    dialog.exec();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace output

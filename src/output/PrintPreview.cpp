#include "output/PrintPreview.h"

#include "viewer/PageBrowser.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <exception>

namespace output {

void showPrintPreview(viewer::PageBrowser& page, QWidget* parent)
{
    QPrintPreviewDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("پیش‌نمایش چاپ"));
    dialog.setLayoutDirection(Qt::RightToLeft);

    // An exception must not unwind through the preview widget's painting: keep it, close
    // the preview and raise it once the dialog has returned.
    std::exception_ptr failure;
    QObject::connect(
        &dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* printer) {
            if (failure)
                return;
            try {
                page.printTo(printer);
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

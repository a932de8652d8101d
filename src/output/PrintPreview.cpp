// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/PrintPreview.h"

#include "guard/MessageBox.h"
#include "output/PdfPagesView.h"
#include "output/PrintJob.h"
#include "viewer/PageBrowser.h"
#include "viewer/PageError.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace output {

namespace {

bool isPdfFile(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat;
}

QTemporaryDir& checked(QTemporaryDir& dir)
{
    if (!dir.isValid())
        throw viewer::PageError(
            QCoreApplication::translate("output", "The page could not be printed: no room for a "
                                                  "temporary file (%1).")
                .arg(dir.errorString()));
    return dir;
}

// The page's PDF for the printer's paper, margins and page ranges.
void makePagePdf(viewer::PageBrowser& page, const QPrinter& printer, const QString& path)
{
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    pdf.setPageLayout(printer.pageLayout());
    pdf.setPageRanges(printer.pageRanges());
    page.printTo(&pdf);
}

// Lays a window of the toolkit's out right to left, as the program's own are; its file names
// and numbers read left to right.
void makeRightToLeft(QWidget& window)
{
    window.setLayoutDirection(Qt::RightToLeft);
    for (QLineEdit* edit : window.findChildren<QLineEdit*>())
        edit->setLayoutDirection(Qt::LeftToRight);
}

// The print dialog and the windows it opens (the printer's properties, its questions) are the
// toolkit's and take the application's direction: while it is open they are turned right to
// left as they show.
class RightToLeftDialog final : public QObject
{
public:
    explicit RightToLeftDialog(QWidget& dialog) : dialog_(dialog)
    {
        makeRightToLeft(dialog);
        qApp->installEventFilter(this);
    }
    ~RightToLeftDialog() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* window = qobject_cast<QWidget*>(object);
        if (event->type() == QEvent::Polish && window != nullptr && window->isWindow() &&
            opensFromDialog(*window))
            makeRightToLeft(*window);
        return false;
    }

private:
    bool opensFromDialog(const QWidget& window) const
    {
        for (const QWidget* w = window.parentWidget(); w != nullptr; w = w->parentWidget())
            if (w == &dialog_)
                return true;
        return false;
    }

    QWidget& dialog_;
};

class PreviewDialog final : public QDialog
{
public:
    PreviewDialog(viewer::PageBrowser& page, QWidget* parent)
        : QDialog(parent), page_(page), printer_(QPrinter::HighResolution)
    {
        setObjectName(QStringLiteral("PrintPreview"));
        setWindowTitle(QStringLiteral("پیش‌نمایش چاپ"));
        setLayoutDirection(Qt::RightToLeft);
        // Given a page layout, the web engine takes its margins instead of the template's
        // @page rule; start from the template's (2 cm at the top, 2.2 cm elsewhere).
        printer_.setPageMargins(QMarginsF(22, 20, 22, 22), QPageLayout::Millimeter);
        // The paper the template was made for; the reader may choose another when printing.
        printer_.setPageSize(QPageSize(QPageSize::A4));

        auto* bar = new QHBoxLayout;
        auto* printButton = new QPushButton(QStringLiteral("چاپ…"), this);
        printButton->setObjectName(QStringLiteral("PrintButton"));
        auto* zoomIn = new QPushButton(QStringLiteral("بزرگ‌تر"), this);
        auto* zoomOut = new QPushButton(QStringLiteral("کوچک‌تر"), this);
        auto* fit = new QPushButton(QStringLiteral("هم‌عرض پنجره"), this);
        status_ =
            new QLabel(QStringLiteral("در حال آماده کردن صفحه‌ها…"), this);
        status_->setObjectName(QStringLiteral("PreviewStatus"));
        status_->setTextFormat(Qt::PlainText);
        bar->addWidget(printButton);
        bar->addWidget(zoomIn);
        bar->addWidget(zoomOut);
        bar->addWidget(fit);
        bar->addStretch();
        bar->addWidget(status_);
        view_ = new PdfPagesView(this);
        view_->setDocument(&document_);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(bar);
        layout->addWidget(view_, 1);
        resize(900, 1000);

        connect(printButton, &QPushButton::clicked, this, [this] { guarded([this] { print(); }); });
        connect(zoomIn, &QPushButton::clicked, this,
                [this] { view_->setZoom(view_->zoom() * 1.25); });
        connect(zoomOut, &QPushButton::clicked, this,
                [this] { view_->setZoom(view_->zoom() / 1.25); });
        connect(fit, &QPushButton::clicked, this, [this] { view_->setZoom(1); });
        connect(view_, &PdfPagesView::currentPageChanged, this, [this] { showStatus(); });
        // The engine gives no progress; the wait is bounded.
        QTimer::singleShot(wholeLimitMs, this, [this] {
            guarded([this] {
                if (!ready_)
                    throw viewer::PageError(
                        QCoreApplication::translate(
                            "output", "The page could not be printed: it took longer than "
                                      "%1 s.")
                            .arg(wholeLimitMs / 1000));
            });
        });
        // Made once the window shows, so that the reader sees it being prepared.
        QTimer::singleShot(0, this, [this] { guarded([this] { makePreview(); }); });
    }

    std::exception_ptr failure() const { return failure_; }
    // True once the whole PDF is shown, not only its opening.
    bool isComplete() const { return ready_; }
    PdfPagesView* view() const { return view_; }

private:
    // An exception must not unwind through the dialog's event handling: keep it, close the
    // preview and raise it once the dialog has returned.
    template <typename F> void guarded(F&& f)
    {
        if (failure_)
            return;
        try {
            f();
        } catch (...) {
            failure_ = std::current_exception();
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        }
    }

    QString pdfPath() { return checked(dir_).filePath(QStringLiteral("preview.pdf")); }

    // A long article takes the engine many seconds to lay out whole: its opening is printed
    // first from a short copy of the page and shown at once, while the whole PDF is made;
    // that one then takes the opening's place, keeping the place in view and the zoom.
    void makePreview()
    {
        // The engine makes one PDF at a time: one still being made for a preview closed early
        // goes first (the limit below holds).
        if (page_.isPrinting()) {
            QTimer::singleShot(200, this, [this] { guarded([this] { makePreview(); }); });
            return;
        }
        layout_ = printer_.pageLayout();
        if (page_.startOpeningPdf(checked(dir_).filePath(QStringLiteral("opening.pdf")), layout_,
                                  openingCharacters, longArticle, this,
                                  [this](bool ok) { guarded([this, ok] { showOpening(ok); }); }))
            return;
        makeWholePdf();
    }

    void showOpening(bool ok)
    {
        if (!wholeStarted_)
            makeWholePdf();
        // Without the opening the reader waits for the whole; the note says so.
        if (!ok || ready_ ||
            opening_.load(dir_.filePath(QStringLiteral("opening.pdf"))) !=
                QPdfDocument::Error::None)
            return;
        // The opening's last page may end where the copy was cut: it waits for the whole.
        view_->setShownPages(std::max(1, opening_.pageCount() - 1));
        view_->setDocument(&opening_);
        showStatus();
    }

    void makeWholePdf()
    {
        wholeStarted_ = true;
        page_.startPdf(pdfPath(), layout_, this,
                       [this](bool ok) { guarded([this, ok] { showWhole(ok); }); });
    }

    void showWhole(bool ok)
    {
        if (!ok || document_.load(pdfPath()) != QPdfDocument::Error::None ||
            document_.pageCount() == 0)
            throw viewer::PageError(
                QCoreApplication::translate("output", "The page could not be printed."));
        ready_ = true;
        view_->setShownPages(-1);
        view_->setDocument(&document_);
        opening_.close();
        showStatus();
        if (printWanted_) {
            printWanted_ = false;
            print();
        }
    }

    void showStatus()
    {
        if (!ready_) {
            status_->setText(
                printWanted_ ? QStringLiteral(
                                   "چاپ پس از آماده شدن همهٔ صفحه‌ها…")
                             : QStringLiteral(
                                   "در حال آماده کردن همهٔ صفحه‌ها…"));
            return;
        }
        status_->setText(QStringLiteral("صفحهٔ %1 از %2")
                             .arg(view_->currentPage() + 1)
                             .arg(document_.pageCount()));
    }

    void print()
    {
        // What is printed is the whole PDF: until it is there the print waits for it.
        if (!ready_) {
            printWanted_ = true;
            showStatus();
            return;
        }
        QPrintDialog dialog(&printer_, this);
        dialog.setWindowTitle(QStringLiteral("چاپ"));
        const RightToLeftDialog rightToLeft(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // The preview's PDF serves when the paper and margins are the ones it was made for.
        const QString note =
            printer_.pageRanges().isEmpty() && printer_.pageLayout().isEquivalentTo(layout_)
                ? printPdf(pdfPath(), &printer_)
                : printPage(page_, &printer_);
        if (!note.isEmpty())
            guard::MessageBox::information(note);
    }

    // About four pages of the template's text: enough to fill the view, quick to lay out.
    static constexpr int openingCharacters = 9000;
    // Some fifteen pages: shorter ones the engine prints whole in well under a second.
    static constexpr int longArticle = 30000;
    static constexpr int wholeLimitMs = 180000;

    viewer::PageBrowser& page_;
    QPrinter printer_;
    QPageLayout layout_;
    QTemporaryDir dir_;
    QPdfDocument document_;
    QPdfDocument opening_;
    bool wholeStarted_ = false;
    bool ready_ = false;
    bool printWanted_ = false;
    PdfPagesView* view_ = nullptr;
    QLabel* status_ = nullptr;
    std::exception_ptr failure_;
};

} // namespace

QString printPdf(const QString& pdfPath, QPrinter* printer)
{
    if (!isPdfFile(*printer))
        return sendPdfToPrinter(pdfPath, *printer);
    const QString target = printer->outputFileName();
    if (target.isEmpty())
        throw viewer::PageError(
            QCoreApplication::translate("output", "The page could not be printed: no file named."));
    if (QFile::exists(target) && !QFile::remove(target))
        throw viewer::PageError(QCoreApplication::translate(
                                    "output", "The page could not be saved: %1 cannot be replaced.")
                                    .arg(target));
    if (!QFile::copy(pdfPath, target))
        throw viewer::PageError(
            QCoreApplication::translate("output", "The page could not be saved as %1.")
                .arg(target));
    return QString();
}

QString printPage(viewer::PageBrowser& page, QPrinter* printer)
{
    if (isPdfFile(*printer) && !printer->outputFileName().isEmpty()) {
        page.printTo(printer);
        return QString();
    }
    QTemporaryDir dir;
    const QString path = checked(dir).filePath(QStringLiteral("page.pdf"));
    makePagePdf(page, *printer, path);
    return printPdf(path, printer);
}

void showPrintPreview(viewer::PageBrowser& page, QWidget* parent)
{
    PreviewDialog dialog(page, parent);
    dialog.exec();
    if (dialog.failure())
        std::rethrow_exception(dialog.failure());
}

} // namespace output

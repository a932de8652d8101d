// SPDX-License-Identifier: GPL-3.0-or-later
// The print preview of a real page: it draws the page's pages as they come into view, and
// printing from it to a PDF file gives the article's text, in reading order, with the marks'
// colour; a page that cannot be rendered closes it with an error.
#include "PdfText.h"
#include "output/PdfPagesView.h"
#include "output/PrintJob.h"
#include "output/PrintPreview.h"
#include "viewer/PageBrowser.h"
#include "viewer/PageError.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Runs the check on the preview once it shows its first page, then closes it; a preview
// that never gets there is closed after two minutes so the run cannot hang.
class PreviewWatcher final
{
public:
    explicit PreviewWatcher(std::function<void(QDialog&, output::PdfPagesView&)> check)
        : check_(std::move(check))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(100);
    }
    bool checked() const { return checked_; }

private:
    void poll()
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(top);
            if (!dialog || !dialog->isVisible() ||
                dialog->objectName() != QStringLiteral("PrintPreview"))
                continue;
            auto* view = dialog->findChild<output::PdfPagesView*>();
            if (view && view->pagesDrawn() > 0) {
                timer_.stop();
                check_(*dialog, *view);
                checked_ = true;
                dialog->accept();
            } else if (++polls_ > 1200) {
                timer_.stop();
                dialog->reject();
            }
        }
    }

    std::function<void(QDialog&, output::PdfPagesView&)> check_;
    QTimer timer_;
    int polls_ = 0;
    bool checked_ = false;
};

// Answers the print dialog that the preview opens: a PDF file, as the reader would choose.
class PrintDialogAnswer final
{
public:
    // `seen` runs as the dialog shows, before it is answered.
    explicit PrintDialogAnswer(QString pdf, std::function<void()> seen = {})
        : pdf_(std::move(pdf)), seen_(std::move(seen))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QPrintDialog*>(top);
                    dialog && dialog->isVisible()) {
                    timer_.stop();
                    if (seen_)
                        seen_();
                    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                    dialog->printer()->setOutputFileName(pdf_);
                    // done() keeps the printer as set here; accept() would read it back from
                    // the dialog's fields.
                    dialog->done(QDialog::Accepted);
                    answered = true;
                }
        });
        timer_.start(50);
    }
    bool answered = false;

private:
    QString pdf_;
    std::function<void()> seen_;
    QTimer timer_;
};

int pageCount(const QString& pdf)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {pdf});
    if (!pdfinfo.waitForFinished(60000))
        return -1;
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto match = pages.match(QString::fromUtf8(pdfinfo.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Pixels of the first page near the colour of a mark, at 40 dpi.
int markPixels(const QString& pdf, const QString& dir)
{
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"),
                    QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                    QStringLiteral("-singlefile"), pdf, dir + QStringLiteral("/mark")});
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0)
        return -1;
    const QImage page(dir + QStringLiteral("/mark.ppm"));
    int found = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // The template's mark: #ffe98a.
            if (qAbs(c.red() - 0xff) < 12 && qAbs(c.green() - 0xe9) < 16 &&
                qAbs(c.blue() - 0x8a) < 30)
                ++found;
        }
    return found;
}

} // namespace

class TestPrintPreview final : public QObject
{
    Q_OBJECT

    // A long article (several pages) with a highlighted word, in the program's template.
    QStringList lines_;
    std::unique_ptr<viewer::PageBrowser> page_;

    // Makes the article some ninety pages long; answers its markup as it was, empty on failure.
    QString lengthenArticle()
    {
        const auto once = page_->innerHtml(QStringLiteral("Matn"));
        QString body;
        for (int i = 0; once && i < 30; ++i)
            body += *once + QStringLiteral("<br>");
        return once && page_->setInnerHtml(QStringLiteral("Matn"), body) ? *once : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QFile article(QStringLiteral(KAVRESH_SHARED_DIR
                                     "/corpus/classical/0011_beyhaghi_tarikh_jeld6_sh28.txt"));
        QVERIFY(article.open(QIODevice::ReadOnly));
        lines_ = QString::fromUtf8(article.readAll())
                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                     .split('\n');
        QString body = lines_.mid(3).join(QStringLiteral("<br>"));
        body.replace(QStringLiteral("حسنک"),
                     QStringLiteral("<span class=\"styleSearchSelected1\">حسنک</span>"));
        page_ = std::make_unique<viewer::PageBrowser>();
        page_->resize(900, 700);
        page_->Navigate(QStringLiteral(KAVRESH_PAGE_TEMPLATE));
        QVERIFY(page_->setInnerText(QStringLiteral("Title"), lines_.at(0)));
        QVERIFY(page_->setInnerText(QStringLiteral("Autor"), lines_.at(1)));
        QVERIFY(page_->setInnerHtml(QStringLiteral("Matn"), body));
    }

    void cleanupTestCase() { page_.reset(); }

    // Printed from the preview to a PDF file: the article's text as text, in reading order,
    // the marks in their colour, as many pages as the preview shows.
    void previewPrintsTheArticleAsText()
    {
        const QStringList& lines = lines_;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("article.pdf"));
        int pages = 0;
        int drawnAtFirst = 0;
        PrintDialogAnswer answer(pdf);
        PreviewWatcher watcher([&](QDialog& dialog, output::PdfPagesView& view) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("پیش‌نمایش چاپ"));
            QCOMPARE(dialog.layoutDirection(), Qt::RightToLeft);
            drawnAtFirst = view.pagesDrawn();
            pages = view.document() ? view.document()->pageCount() : 0;
            dialog.findChild<QPushButton*>(QStringLiteral("PrintButton"))->click();
        });
        output::showPrintPreview(*page_, nullptr);
        QVERIFY(watcher.checked());
        QVERIFY(answer.answered);
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        // Only what is in view was drawn.
        QVERIFY2(drawnAtFirst < pages, qPrintable(QString::number(drawnAtFirst)));
        QCOMPARE(pageCount(pdf), pages);

        const QString text = pdfText(pdf).simplified();
        QVERIFY(!text.isEmpty());
        qsizetype last = -1;
        for (const QString& expected : {lines.at(0), lines.at(1), lines.at(3).left(60)}) {
            // Word by word: punctuation may land on the other side of a word in the text the
            // tool extracts. Each line's words come after the line before.
            for (QString word : expected.split(' ', Qt::SkipEmptyParts)) {
                word.remove(QRegularExpression(QStringLiteral("\\p{P}")));
                if (word.isEmpty())
                    continue;
                const qsizetype at = text.indexOf(word.normalized(QString::NormalizationForm_KC),
                                                  std::max<qsizetype>(0, last - 40));
                QVERIFY2(at >= 0, qPrintable(word));
                last = std::max(last, at);
            }
        }
        QVERIFY(markPixels(pdf, dir.path()) > 20);
    }

    // A long article: its opening is shown before the whole PDF is there, with a note for the
    // pages to come; the whole then takes its place with the same first pages, the place in
    // view kept; a print asked for meanwhile waits for the whole and prints all of it.
    void longArticleShowsItsOpeningFirst()
    {
        const QString once = lengthenArticle();
        QVERIFY(!once.isEmpty());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("long.pdf"));

        QPointer<QDialog> preview;
        QPointer<output::PdfPagesView> view;
        bool preparingAtFirst = false;
        int openingPages = 0;
        QString openingText;
        int pagesAtPrint = 0, placeAtPrint = -1;
        bool preparingAtPrint = true;
        PrintDialogAnswer answer(pdf, [&] {
            if (!view)
                return;
            preparingAtPrint = view->showsPreparing();
            pagesAtPrint = view->document()->pageCount();
            placeAtPrint = view->currentPage();
            QMetaObject::invokeMethod(preview, &QDialog::accept, Qt::QueuedConnection);
        });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(top);
                if (!dialog || !dialog->isVisible() ||
                    dialog->objectName() != QStringLiteral("PrintPreview"))
                    continue;
                auto* pages = dialog->findChild<output::PdfPagesView*>();
                if (!pages || pages->pagesDrawn() == 0)
                    continue;
                poll.stop();
                preview = dialog;
                view = pages;
                preparingAtFirst = pages->showsPreparing();
                openingPages = pages->shownPages();
                openingText = pages->document()->getAllText(0).text();
                pages->scrollToPage(1);
                dialog->findChild<QPushButton*>(QStringLiteral("PrintButton"))->click();
            }
        });
        poll.start(20);
        QTimer::singleShot(240000, [&] {
            if (preview)
                preview->reject();
        });
        output::showPrintPreview(*page_, nullptr);
        QVERIFY(page_->setInnerHtml(QStringLiteral("Matn"), once));

        QVERIFY(preparingAtFirst);
        QVERIFY(answer.answered);
        QVERIFY(!preparingAtPrint);
        QVERIFY2(openingPages >= 1 && openingPages < pagesAtPrint / 4,
                 qPrintable(QStringLiteral("%1 of %2").arg(openingPages).arg(pagesAtPrint)));
        QCOMPARE(placeAtPrint, 1);
        QCOMPARE(pageCount(pdf), pagesAtPrint);
        QPdfDocument whole;
        QCOMPARE(whole.load(pdf), QPdfDocument::Error::None);
        QVERIFY(!openingText.isEmpty());
        QCOMPARE(whole.getAllText(0).text(), openingText);
    }

    // A preview closed while its whole PDF is still being made, and opened again at once: the
    // engine finishes the first PDF, and the second preview still gets its own whole one.
    void previewClosedEarlyOpensAgain()
    {
        const QString once = lengthenArticle();
        QVERIFY(!once.isEmpty());
        bool closedPreparing = false;
        PreviewWatcher early(
            [&](QDialog&, output::PdfPagesView& view) { closedPreparing = view.showsPreparing(); });
        output::showPrintPreview(*page_, nullptr);
        QVERIFY(early.checked());
        QVERIFY(closedPreparing);

        int pages = 0;
        QTimer poll;
        QPointer<QDialog> shown;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(top);
                auto* view = dialog ? dialog->findChild<output::PdfPagesView*>() : nullptr;
                if (!view || !dialog->isVisible())
                    continue;
                shown = dialog;
                if (view->pagesDrawn() > 0 && !view->showsPreparing()) {
                    poll.stop();
                    pages = view->document()->pageCount();
                    dialog->accept();
                }
            }
        });
        poll.start(50);
        QTimer::singleShot(240000, [&] {
            if (shown)
                shown->reject();
        });
        output::showPrintPreview(*page_, nullptr);
        QVERIFY(page_->setInnerHtml(QStringLiteral("Matn"), once));
        QVERIFY2(pages > 30, qPrintable(QString::number(pages)));
    }

    // Printed without the preview, with another paper and a page range, and without marks:
    // the page is laid out again for that paper; no mark colour where none was shown.
    void printPageFollowsThePrinter()
    {
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("a5.pdf")));
        printer.setPageSize(QPageSize(QPageSize::A5));
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        printer.setPageRanges(QPageRanges::fromString(QStringLiteral("2-3")));
        const auto marked = page_->innerHtml(QStringLiteral("Matn"));
        QVERIFY(marked);
        QString plain = *marked;
        plain.remove(QRegularExpression(QStringLiteral("<span class=\"styleSearchSelected1\">|"
                                                       "</span>")));
        QVERIFY(page_->setInnerHtml(QStringLiteral("Matn"), plain));
        output::printPage(*page_, &printer);
        QVERIFY(page_->setInnerHtml(QStringLiteral("Matn"), *marked));
        QCOMPARE(pageCount(printer.outputFileName()), 2);
        QProcess pdfinfo;
        pdfinfo.start(QStringLiteral("pdfinfo"), {printer.outputFileName()});
        QVERIFY(pdfinfo.waitForFinished(60000));
        const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
        const auto size =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        // A5 in points, as the engine rounds it.
        QVERIFY2(qAbs(size.captured(1).toDouble() - 419.5) < 2 &&
                     qAbs(size.captured(2).toDouble() - 595.3) < 2,
                 qPrintable(info));
        QCOMPARE(markPixels(printer.outputFileName(), dir.path()), 0);
        QVERIFY(!pdfText(printer.outputFileName()).simplified().isEmpty());
    }

    // A long document: the view draws the pages that come into view and no others, and its
    // pictures stay within the cache's bound while paging through all of them.
    void viewDrawsOnlyWhatIsInView()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.pdf"));
        const int count = 120;
        {
            QPdfWriter writer(path);
            writer.setPageSize(QPageSize(QPageSize::A4));
            QPainter painter(&writer);
            for (int i = 0; i < count; ++i) {
                if (i > 0)
                    writer.newPage();
                painter.drawText(QPointF(200, 400), QStringLiteral("صفحه %1").arg(i + 1));
            }
        }
        QPdfDocument document;
        QCOMPARE(document.load(path), QPdfDocument::Error::None);
        output::PdfPagesView view;
        view.resize(700, 900);
        view.setDocument(&document);
        view.setZoom(2);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.pagesDrawn() > 0);
        QVERIFY2(view.pagesDrawn() <= 2, qPrintable(QString::number(view.pagesDrawn())));
        QCOMPARE(view.currentPage(), 0);

        qsizetype most = 0;
        for (int i = 0; i < count; i += 3) {
            view.scrollToPage(i);
            QCOMPARE(view.currentPage(), i);
            QApplication::processEvents();
            view.viewport()->repaint();
            most = std::max(most, view.cachedBytes());
        }
        view.scrollToPage(count - 1);
        view.viewport()->repaint();
        QVERIFY(view.pagesDrawn() >= count / 3);
        QVERIFY(view.pagesDrawn() < count);
        QVERIFY(most > 0);
        QVERIFY2(most <= output::PdfPagesView::cacheBytes, qPrintable(QString::number(most)));

        // Zoomed in as far as it goes, only the parts in view are drawn, and nothing that
        // large is kept.
        view.setZoom(output::PdfPagesView::maxZoom);
        view.resize(1600, 1000);
        for (int i = 0; i < 10; ++i) {
            view.scrollToPage(i);
            view.viewport()->repaint();
            QVERIFY(view.cachedBytes() <= output::PdfPagesView::cacheBytes);
        }
        QCOMPARE(view.currentPage(), 9);
    }

    // What the print system is told along with the PDF.
    void printJobOptions_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<int>("duplex");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<bool>("gray");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one copy") << 1 << true << int(QPrinter::DuplexNone) << false << false
                                  << "sides=one-sided media=A4";
        QTest::newRow("copies, long edge, reversed")
            << 3 << false << int(QPrinter::DuplexLongSide) << true << false
            << "copies=3 collate=false sides=two-sided-long-edge outputorder=reverse media=A4";
        QTest::newRow("short edge, gray")
            << 1 << true << int(QPrinter::DuplexShortSide) << false << true
            << "sides=two-sided-short-edge print-color-mode=monochrome "
               "media=A4";
        QTest::newRow("printer's own sides") << 2 << true << int(QPrinter::DuplexAuto) << false
                                             << false << "copies=2 collate=true media=A4";
    }
    void printJobOptions()
    {
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(int, duplex);
        QFETCH(bool, reverse);
        QFETCH(bool, gray);
        QFETCH(QString, expected);
        output::JobSettings settings;
        settings.paper = QStringLiteral("A4");
        settings.copies = copies;
        settings.collate = collate;
        settings.duplex = static_cast<QPrinter::DuplexMode>(duplex);
        settings.lastPageFirst = reverse;
        settings.grayScale = gray;
        QStringList options;
        for (const auto& [name, value] : output::printJobOptions(settings))
            options << QString::fromUtf8(name + '=' + value);
        QCOMPARE(options.join(' '), expected);
    }

    void pageThatCannotRenderClosesThePreview()
    {
        viewer::PageBrowser neverLoaded;
        PreviewWatcher guard([](QDialog&, output::PdfPagesView&) {});
        QVERIFY_THROWS_EXCEPTION(viewer::PageError, output::showPrintPreview(neverLoaded, nullptr));
        QVERIFY(!guard.checked());
    }
};

QTEST_MAIN(TestPrintPreview)
#include "TestPrintPreview.moc"

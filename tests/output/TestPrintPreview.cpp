// The print preview of a real page: it shows the page's pages, and printing from it to a
// PDF file gives the article's text; a page that cannot be rendered closes it with an error.
#include "output/PrintPreview.h"
#include "viewer/PageBrowser.h"
#include "viewer/PageError.h"

#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Runs the check on the preview once it shows at least one page, then closes it; a preview
// that never gets there is closed after a minute so the run cannot hang.
class PreviewWatcher final
{
public:
    explicit PreviewWatcher(std::function<void(QPrintPreviewDialog&, QPrintPreviewWidget&)> check)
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
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(top);
            if (!dialog || !dialog->isVisible())
                continue;
            auto* preview = dialog->findChild<QPrintPreviewWidget*>();
            if (preview && preview->pageCount() > 0) {
                timer_.stop();
                check_(*dialog, *preview);
                checked_ = true;
                dialog->accept();
            } else if (++polls_ > 600) {
                timer_.stop();
                dialog->reject();
            }
        }
    }

    std::function<void(QPrintPreviewDialog&, QPrintPreviewWidget&)> check_;
    QTimer timer_;
    int polls_ = 0;
    bool checked_ = false;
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

QString pdfText(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return {};
    // Shaped Arabic script may come back as presentation forms: fold them to letters. The
    // tool marks the direction of runs with embedding controls: drop them.
    QString text = QString::fromUtf8(pdftotext.readAllStandardOutput())
                       .normalized(QString::NormalizationForm_KC);
    text.remove(QRegularExpression(
        QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
    return text;
}

} // namespace

class TestPrintPreview final : public QObject
{
    Q_OBJECT

    // A long article (several pages) with a highlighted word, in the program's template.
    QStringList lines_;
    std::unique_ptr<viewer::PageBrowser> page_;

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

    void previewAndPdfHoldTheArticle()
    {
        const QStringList& lines = lines_;
        viewer::PageBrowser& page = *page_;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("article.pdf"));
        int pages = 0;
        PreviewWatcher watcher([&](QPrintPreviewDialog& dialog, QPrintPreviewWidget& preview) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("پیش‌نمایش چاپ"));
            QCOMPARE(dialog.layoutDirection(), Qt::RightToLeft);
            pages = preview.pageCount();
            // What the preview's print button does, with a PDF file as the printer.
            dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog.printer()->setOutputFileName(pdf);
            preview.print();
        });
        output::showPrintPreview(page, nullptr);
        QVERIFY(watcher.checked());
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));

        const QString text = pdfText(pdf).simplified();
        QVERIFY(!text.isEmpty());
        for (const QString& expected : {lines.at(0), lines.at(1), lines.at(3).left(40)}) {
            // Word by word: punctuation may land on the other side of a word in the text
            // the tool extracts.
            for (QString word : expected.split(' ', Qt::SkipEmptyParts)) {
                word.remove(QRegularExpression(QStringLiteral("\\p{P}")));
                QVERIFY2(text.contains(word.normalized(QString::NormalizationForm_KC)),
                         qPrintable(word));
            }
        }
    }

    // What a printer and the preview get: whole pages with the margins kept and the
    // right-to-left lines complete, as many pages as the browser's own PDF.
    void picturesKeepMarginsAndLines()
    {
        QTemporaryDir dir;
        QPrinter direct(QPrinter::HighResolution);
        direct.setOutputFormat(QPrinter::PdfFormat);
        direct.setOutputFileName(dir.filePath(QStringLiteral("direct.pdf")));
        direct.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        output::printPage(*page_, &direct);
        QPrinter pictures(QPrinter::HighResolution);
        pictures.setOutputFormat(QPrinter::PdfFormat);
        pictures.setOutputFileName(dir.filePath(QStringLiteral("pictures.pdf")));
        pictures.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        output::drawPagePictures(*page_, &pictures);
        QCOMPARE(pageCount(pictures.outputFileName()), pageCount(direct.outputFileName()));

        // 1 pixel per millimetre, nearly: 25.4 dpi.
        QProcess pdftoppm;
        pdftoppm.start(QStringLiteral("pdftoppm"),
                       {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("25.4"),
                        QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                        QStringLiteral("1"), QStringLiteral("-singlefile"),
                        pictures.outputFileName(), dir.filePath(QStringLiteral("first"))});
        QVERIFY(pdftoppm.waitForFinished(60000) && pdftoppm.exitCode() == 0);
        const QImage first(dir.filePath(QStringLiteral("first.pgm")));
        QVERIFY(!first.isNull());
        QCOMPARE(first.width(), 210);
        int left = first.width(), right = -1, top = first.height();
        for (int y = 0; y < first.height(); ++y)
            for (int x = 0; x < first.width(); ++x)
                if (qGray(first.pixel(x, y)) < 160) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                }
        QVERIFY2(left >= 18 && right <= 191 && top >= 18,
                 qPrintable(QStringLiteral("ink from %1 to %2 mm, from %3 mm down")
                                .arg(left)
                                .arg(right)
                                .arg(top)));
        // Right-to-left lines end at the right margin, and full lines reach the left one.
        QVERIFY2(right >= 185 && left <= 26,
                 qPrintable(QStringLiteral("ink from %1 to %2 mm").arg(left).arg(right)));
    }

    void pageThatCannotRenderClosesThePreview()
    {
        viewer::PageBrowser neverLoaded;
        PreviewWatcher guard([](QPrintPreviewDialog&, QPrintPreviewWidget&) {});
        QVERIFY_THROWS_EXCEPTION(viewer::PageError, output::showPrintPreview(neverLoaded, nullptr));
        QVERIFY(!guard.checked());
    }
};

QTEST_MAIN(TestPrintPreview)
#include "TestPrintPreview.moc"

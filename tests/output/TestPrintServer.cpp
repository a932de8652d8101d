// SPDX-License-Identifier: GPL-3.0-or-later
// Printing to a real print server of the test's own (cupsd on 127.0.0.1): an article printed
// from the preview's print dialog with two copies, two-sided, on A5 arrives with those
// attributes and its text; a stopped queue, a queue that refuses jobs and a server that is
// gone are said in Persian, and printing goes on once they are back.
#include "PdfText.h"
#include "PrintServer.h"
#include "app/Translations.h"
#include "output/PdfPagesView.h"
#include "output/PrintPreview.h"
#include "viewer/PageBrowser.h"
#include "viewer/PageError.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cups/cups.h>
#include <functional>
#include <memory>

namespace {

struct Job
{
    int id = 0;
    int state = 0;
    int copies = 0;
    QString sides;
    QString media;
};

// The newest job of the queue as the server keeps it.
Job lastJob()
{
    Job job;
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, qPrintable(PrintServer::queue()), 0,
                                   CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i)
        job.id = std::max(job.id, jobs[i].id);
    cupsFreeJobs(count, jobs);
    if (job.id == 0)
        return job;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = QByteArrayLiteral("ipp://localhost/jobs/") + QByteArray::number(job.id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (response == nullptr)
        return job;
    if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
        job.state = ippGetInteger(a, 0);
    if (ipp_attribute_t* a = ippFindAttribute(response, "copies", IPP_TAG_INTEGER))
        job.copies = ippGetInteger(a, 0);
    if (ipp_attribute_t* a = ippFindAttribute(response, "sides", IPP_TAG_KEYWORD))
        job.sides = QString::fromUtf8(ippGetString(a, 0, nullptr));
    if (ipp_attribute_t* a = ippFindAttribute(response, "media", IPP_TAG_ZERO))
        job.media = QString::fromUtf8(ippGetString(a, 0, nullptr));
    ippDelete(response);
    return job;
}

// Waits for the newest job to end (twenty seconds at most).
Job finishedJob()
{
    const QDeadlineTimer deadline(20000);
    Job job = lastJob();
    while (job.state < IPP_JSTATE_CANCELED && !deadline.hasExpired()) {
        QTest::qWait(100);
        job = lastJob();
    }
    return job;
}

// Calls `step` every 50 ms until it answers true.
class Poll final
{
public:
    explicit Poll(std::function<bool()> step) : step_(std::move(step))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (step_())
                timer_.stop();
        });
        timer_.start(50);
    }

private:
    std::function<bool()> step_;
    QTimer timer_;
};

// The shown window of that class (by its class name: some of the toolkit's are private).
template <typename T> T* visible(const char* className, const QString& objectName = {})
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<T*>(top);
            w && w->isVisible() && w->inherits(className) &&
            (objectName.isEmpty() || w->objectName() == objectName))
            return w;
    return nullptr;
}

QString childNames(const QObject& root)
{
    QStringList names;
    for (const QObject* child : root.findChildren<QObject*>())
        if (!child->objectName().isEmpty())
            names << QString::fromLatin1(child->metaObject()->className()) + u' ' +
                         child->objectName();
    return names.join(QStringLiteral(", "));
}

} // namespace

class TestPrintServer final : public QObject
{
    Q_OBJECT

    PrintServer server_;
    std::unique_ptr<viewer::PageBrowser> page_;
    QString title_ = QStringLiteral("یادداشت چاپ آزمایشی");
    QString pdf_; // a one-page PDF made for the failure cases
    QTemporaryDir dir_;

    // Prints the one-page PDF as the preview does; answers the note, or the error.
    QString printSmall(QPrinter& printer, bool* failed)
    {
        *failed = false;
        try {
            return output::printPdf(pdf_, &printer);
        } catch (const viewer::PageError& e) {
            *failed = true;
            return e.message();
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(server_.start(&error), qPrintable(error));
        // The program finds the server as a reader's desktop would point it there.
        qputenv("CUPS_SERVER", server_.address().toLatin1());
        QVERIFY(app::installTranslations(*QCoreApplication::instance()));

        page_ = std::make_unique<viewer::PageBrowser>();
        page_->resize(900, 700);
        page_->Navigate(QStringLiteral(KAVRESH_PAGE_TEMPLATE));
        QVERIFY(page_->setInnerText(QStringLiteral("Title"), title_));
        QVERIFY(page_->setInnerText(QStringLiteral("Autor"), QStringLiteral("نویسنده")));
        QVERIFY(page_->setInnerHtml(QStringLiteral("Matn"),
                                    QStringLiteral("نخستین بند متن.<br>بند دوم.")));

        pdf_ = dir_.filePath(QStringLiteral("small.pdf"));
        QPdfWriter writer(pdf_);
        QPainter painter(&writer);
        painter.drawText(QPointF(300, 300), QStringLiteral("Kavresh print test"));
    }

    void cleanupTestCase()
    {
        page_.reset();
        server_.stop();
    }

    // From the preview's print dialog, as a reader does it: the server's queue, its properties
    // set to A5, two copies, two-sided on the long edge.
    void printsFromThePreviewDialog()
    {
        QString problem;
        bool answered = false;
        bool propertiesOpened = false;
        bool propertiesSet = false;
        Poll answer([&] {
            if (auto* properties = visible<QDialog>("QPrintPropertiesDialog")) {
                auto* size = properties->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
                const int a5 = size ? size->findText(QStringLiteral("A5"), Qt::MatchContains) : -1;
                if (a5 < 0)
                    problem = QStringLiteral("no A5 among: ") + childNames(*properties);
                else
                    size->setCurrentIndex(a5);
                propertiesSet = true;
                properties->accept();
                return false;
            }
            auto* dialog = visible<QPrintDialog>("QPrintDialog");
            if (dialog == nullptr)
                return false;
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
            auto* longEdge = dialog->findChild<QAbstractButton*>(QStringLiteral("duplexLong"));
            auto* propertiesButton = dialog->findChild<QPushButton*>(QStringLiteral("properties"));
            if (!printers || !copies || !longEdge || !propertiesButton) {
                problem = QStringLiteral("the print dialog holds: ") + childNames(*dialog);
                dialog->reject();
                return true;
            }
            if (!propertiesSet) {
                if (propertiesOpened)
                    return false;
                propertiesOpened = true;
                printers->setCurrentIndex(printers->findText(PrintServer::queue()));
                // Opened once the dialog has taken the printer; its own loop runs the poll.
                QMetaObject::invokeMethod(propertiesButton, &QPushButton::click,
                                          Qt::QueuedConnection);
                return false;
            }
            copies->setValue(2);
            longEdge->click();
            dialog->accept();
            answered = true;
            return true;
        });
        Poll preview([&] {
            auto* dialog = visible<QDialog>("QDialog", QStringLiteral("PrintPreview"));
            auto* view = dialog ? dialog->findChild<output::PdfPagesView*>() : nullptr;
            if (!view || view->pagesDrawn() == 0)
                return false;
            dialog->findChild<QPushButton*>(QStringLiteral("PrintButton"))->click();
            dialog->accept();
            return true;
        });
        output::showPrintPreview(*page_, nullptr);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(answered);

        const Job job = finishedJob();
        qInfo().noquote() << "job" << job.id << "state" << job.state << "copies" << job.copies
                          << "sides" << job.sides << "media" << job.media;
        QCOMPARE(job.state, int(IPP_JSTATE_COMPLETED));
        QCOMPARE(job.copies, 2);
        QCOMPARE(job.sides, QStringLiteral("two-sided-long-edge"));
        QVERIFY2(job.media == QStringLiteral("A5") ||
                     job.media.startsWith(QStringLiteral("iso_a5")),
                 qPrintable(job.media));
        const QString text = pdfText(server_.received()).simplified();
        for (const QString& word : title_.split(u' '))
            QVERIFY2(text.contains(word.normalized(QString::NormalizationForm_KC)),
                     qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("بند دوم")), qPrintable(text));
    }

    // What the reader is told, in Persian with the queue's name as it is, and that the next
    // print works once the queue or the server is back.
    void troubleIsSaid_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("remedy");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("said");
        QTest::newRow("stopped") << "cupsdisable"
                                 << "cupsenable" << false << "اما چاپگر متوقف است";
        QTest::newRow("refusing") << "cupsreject"
                                  << "cupsaccept" << true
                                  << "چاپگر اکنون کار چاپی نمی‌پذیرد";
        QTest::newRow("server gone")
            << "stop"
            << "start" << true << "کارساز چاپ پاسخ نمی‌دهد";
    }
    void troubleIsSaid()
    {
        QFETCH(QString, trouble);
        QFETCH(QString, remedy);
        QFETCH(bool, fails);
        QFETCH(QString, said);
        QString error;
        const auto act = [&](const QString& what) {
            if (what == QStringLiteral("stop")) {
                server_.stop();
                return true;
            }
            if (what == QStringLiteral("start"))
                return server_.start(&error);
            return server_.administer(what, {PrintServer::queue()}, &error);
        };
        // The queue chosen while all was well, as in the print dialog.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(PrintServer::queue());
        QCOMPARE(printer.printerName(), PrintServer::queue());
        const Job before = lastJob();
        QVERIFY2(act(trouble), qPrintable(error));
        bool failed = false;
        const QString message = printSmall(printer, &failed);
        QVERIFY2(act(remedy), qPrintable(error));
        qInfo().noquote() << message;
        QCOMPARE(failed, fails);
        QVERIFY2(message.contains(said) && message.contains(PrintServer::queue()),
                 qPrintable(message));
        QVERIFY2(!message.contains(
                     QRegularExpression(QStringLiteral("\\b(?!kavresh\\b|test\\b)[A-Za-z]{2,}"))),
                 qPrintable(message));
        // The stopped queue kept the job and prints it once started; a refused job is none.
        const Job after = finishedJob();
        QCOMPARE(after.id > before.id, !fails);

        QFile::remove(server_.received());
        const QString note = printSmall(printer, &failed);
        QVERIFY2(!failed && note.isEmpty(), qPrintable(note));
        QCOMPARE(finishedJob().state, int(IPP_JSTATE_COMPLETED));
        QVERIFY(pdfText(server_.received())
                    .simplified()
                    .contains(QStringLiteral("Kavresh print test")));
    }
};

QTEST_MAIN(TestPrintServer)
#include "TestPrintServer.moc"

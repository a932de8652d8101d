// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/WordExport.h"

#include "output/BusyRun.h"
#include "output/WordProcessor.h"
#include "output/WordProcessorError.h"
#include "viewer/PageBrowser.h"
#include "viewer/StrToInt.h"

#include <QCoreApplication>

namespace output {

QString exportCaption(const QString& issueText, const QString& titleText)
{
    return QStringLiteral("مجله کاورش شماره ") + issueText + QStringLiteral(" - ") + titleText;
}

QString mainBodyText(viewer::PageBrowser& page)
{
    return page.innerText(QStringLiteral("MainBody")).value_or(QString());
}

void sendToWordProcessor(WordProcessor& wordProcessor, const ExportInput& input)
{
    // The page lives on the GUI thread: read it before handing over to the worker. The worker
    // gets copies: once the reader stops waiting it may go on after this call has returned.
    const QString text = input.pageText ? input.pageText() : QString();
    const QString caption = exportCaption(input.issueText, input.titleText);
    const QString family = input.familyText;
    const QString size = input.sizeText;

    BusyOptions options;
    options.waitingText =
        QStringLiteral("LibreOffice پاسخ نمی‌دهد. منتظر بمانیم؟");
    options.abandon = [&wordProcessor] { wordProcessor.abandonLink(); };
    const BusyOutcome outcome = runBusy(
        [&wordProcessor, text, caption, family, size](const std::atomic<bool>& stopped) {
            // Once nobody waits, the steps still to come are not carried out.
            const auto step = [&stopped](auto&& operation) {
                if (stopped)
                    throw WordProcessorError(
                        QCoreApplication::translate("output", "Stopped waiting for LibreOffice"));
                operation();
            };
            step([&] {
                if (!wordProcessor.isConnected())
                    wordProcessor.Connect();
            });
            step([&] { wordProcessor.setVisible(true); });
            wordProcessor.beginBatch();
            try {
                step([&] { wordProcessor.addDocument(); });
                step([&] { wordProcessor.setCaption(caption); });
                step([&] { wordProcessor.connectActiveDocument(); });
                step([&] { wordProcessor.setSelectionText(text); });
                step([&] { wordProcessor.setSelectionFontName(family); });
                step([&] {
                    wordProcessor.setSelectionFontSize(static_cast<float>(viewer::StrToInt(size)));
                });
            } catch (...) {
                try {
                    wordProcessor.endBatch();
                } catch (...) {
                    // The step's own error is the one to report.
                }
                throw;
            }
            wordProcessor.endBatch();
            step([&] { wordProcessor.Disconnect(); });
        },
        options);
    if (outcome == BusyOutcome::Stopped)
        throw WordProcessorError(QCoreApplication::translate(
            "output",
            "LibreOffice did not answer, and the export was stopped. The next export connects "
            "to LibreOffice anew."));
}

} // namespace output

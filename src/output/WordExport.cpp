#include "output/WordExport.h"

#include "output/BusyRun.h"
#include "output/WordProcessor.h"
#include "viewer/PageBrowser.h"
#include "viewer/StrToInt.h"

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
    // The page lives on the GUI thread: read it before handing over to the worker.
    const QString text = input.pageText ? input.pageText() : QString();
    runBusy([&] {
        if (!wordProcessor.isConnected())
            wordProcessor.Connect();
        wordProcessor.setVisible(true);
        wordProcessor.addDocument();
        wordProcessor.setCaption(exportCaption(input.issueText, input.titleText));
        wordProcessor.connectActiveDocument();
        wordProcessor.setSelectionText(text);
        wordProcessor.setSelectionFontName(input.familyText);
        wordProcessor.setSelectionFontSize(static_cast<float>(viewer::StrToInt(input.sizeText)));
        wordProcessor.Disconnect();
    });
}

} // namespace output

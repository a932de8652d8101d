// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <functional>

namespace viewer {
class PageBrowser;
}

namespace output {

class WordProcessor;

// What the export hands to the word processor, read from the window when the reader asks.
struct ExportInput
{
    // The plain text of the page's "MainBody" (empty when the page lacks it); asked for first.
    std::function<QString()> pageText;
    QString issueText;  // Edit_No1
    QString titleText;  // Edit_Title
    QString familyText; // the reading font's family, empty when none is selected
    QString sizeText;   // the reading font's size box, converted at its step
};

// The title of the word processor's window for an article.
QString exportCaption(const QString& issueText, const QString& titleText);

// The page's plain text of "MainBody": no markup, so highlights leave no trace; empty when
// the page lacks the element.
QString mainBodyText(viewer::PageBrowser& page);

// Sends the article to a new document of the word processor: page text, connect (unless
// still connected), visible, new document, caption, attach the active document, text, font
// family, font size, disconnect. A failing step raises its error and the later steps are
// not carried out, so a failure after connecting leaves the link for the next export. The
// word processor's part runs off the calling thread (runBusy): the windows stay painted and
// can be closed, and a word processor that does not answer within seconds can be let go;
// then the link is abandoned, so the next export connects anew, and this raises
// WordProcessorError. When the program ends meanwhile, this returns at once.
void sendToWordProcessor(WordProcessor& wordProcessor, const ExportInput& input);

} // namespace output

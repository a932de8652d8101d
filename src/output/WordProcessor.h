// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace output {

// The word processor as the export drives it: one operation per step of the export, so the
// sequence can be checked apart from the office behind it. Every operation raises
// output::WordProcessorError when the word processor fails it.
class WordProcessor
{
public:
    virtual ~WordProcessor() = default;

    // Attaches to a running word processor, or starts one when none answers.
    virtual void Connect() = 0;
    virtual bool isConnected() const = 0;
    // Shows the word processor's window (and the windows of documents added later).
    virtual void setVisible(bool visible) = 0;
    // Adds a blank document on the default template; it becomes the active document.
    virtual void addDocument() = 0;
    // The title of the word processor's window.
    virtual void setCaption(const QString& caption) = 0;
    // Attaches to the active document; the selection operations act on it.
    virtual void connectActiveDocument() = 0;
    // Replaces the selection by the text; the selection then covers the inserted text.
    virtual void setSelectionText(const QString& text) = 0;
    virtual void setSelectionFontName(const QString& family) = 0;
    // In points.
    virtual void setSelectionFontSize(float size) = 0;
    // Releases the link; the word processor keeps running with its documents.
    virtual void Disconnect() = 0;
    // Around the steps that add and fill a document: until endBatch the word processor may
    // hold back laying out, drawing and showing it. endBatch follows beginBatch always, also
    // after a failed step.
    virtual void beginBatch() {}
    virtual void endBatch() {}
    // Drops the link without waiting for the word processor, from any thread: an operation
    // blocked on it ends with an error soon, and the next Connect makes a new link.
    virtual void abandonLink() {}
};

} // namespace output

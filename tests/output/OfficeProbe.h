// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace output {
class UnoBridge;
}

// What a test sees of one Writer document, read over its own UNO link.
struct WriterDocument
{
    QString text;
    QString title;        // the window title of its frame
    bool visible = false; // its window is shown
    QString location;     // empty while never saved
    bool hasLocation = false;
    // Per text portion, so that a property set only on part of the text shows.
    QStringList fontNames;
    QStringList fontNamesComplex;
    QList<float> heights;
    QList<float> heightsComplex;
};

// A second, independent link to a test office: reads documents back and ends the office.
class OfficeProbe final
{
public:
    // Failures raise std::runtime_error.
    explicit OfficeProbe(const QString& pipeName);
    ~OfficeProbe();

    // True when an office accepts a link on the pipe and answers over it.
    static bool isListening(const QString& pipeName);

    // The office's Writer documents, in no particular order.
    QList<WriterDocument> documents();
    // Ends the office on the pipe, if one listens, without saving anything; returns at once.
    static void terminate(const QString& pipeName);

private:
    QList<WriterDocument> readDocuments();

    std::unique_ptr<output::UnoBridge> bridge_;
};

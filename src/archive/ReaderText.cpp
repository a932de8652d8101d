// SPDX-License-Identifier: GPL-3.0-or-later

#include "ReaderText.h"

#include <QCoreApplication>
#include <QList>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace archive {

namespace {

// One English sentence the helper writes, together with how each of its placeholders is read back.
struct Phrasing
{
    // The English text. It serves both as the pattern to recognise and as the key for
    // QCoreApplication::translate in the "ReaderText" context.
    const char* source;
    // Besides a %n that opens the phrasing, the one that is a phrasing of its own (0: none).
    int phrase = 0;
    // The last %n may be any text (the system's reason, say), kept as it stands when it is no
    // phrasing of its own.
    bool freeTail = false;
};

// The helper's phrasings, as it writes them. A quoted %n is a name from the file; a %n that
// opens a phrasing is a place in the file, a phrasing of its own; any other %n is a number.
const Phrasing phrasings[] = {
    // Places in the file.
    {QT_TRANSLATE_NOOP("ReaderText", "page %1")},
    {QT_TRANSLATE_NOOP("ReaderText", "row %1 of %2"), 2},
    {QT_TRANSLATE_NOOP("ReaderText", "row %1 of table \"%2\" (page %3, row %4)")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1, column \"%2\"")},
    {QT_TRANSLATE_NOOP("ReaderText", "the page map of table \"%1\" (page %2, row %3)")},
    {QT_TRANSLATE_NOOP("ReaderText", "row %1 of the list of tables (page %2, row %3)")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 points at row %2 of page %3")},
    // Pages and their rows.
    {QT_TRANSLATE_NOOP("ReaderText", "%1 lists %2 rows, more than fit in it")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 lies outside the page")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 overlaps the row before it")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 is empty")},
    {QT_TRANSLATE_NOOP("ReaderText", "page %1 lies beyond the end of the file")},
    {QT_TRANSLATE_NOOP("ReaderText", "page %1 cannot be read: %2"), 0, true},
    {QT_TRANSLATE_NOOP("ReaderText", "the file grew shorter")},
    {QT_TRANSLATE_NOOP("ReaderText", "the file ends in the middle of a page")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 is not on a data page")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 is missing")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 is unreadable")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 lists page %2, which is no map")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 cannot be located")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 cannot be read")},
    // Table definitions.
    {QT_TRANSLATE_NOOP("ReaderText", "column \"%1\" of table \"%2\" does not match its type")},
    {QT_TRANSLATE_NOOP("ReaderText", "column \"%1\" of table \"%2\" has the width %3")},
    {QT_TRANSLATE_NOOP("ReaderText",
                       "column \"%1\" of table \"%2\" has the number %3, beyond the table's %4")},
    {QT_TRANSLATE_NOOP("ReaderText",
                       "column \"%1\" of table \"%2\" shares its place in the row with another "
                       "column")},
    {QT_TRANSLATE_NOOP("ReaderText", "column \"%1\" of table \"%2\" has the size %3")},
    {QT_TRANSLATE_NOOP("ReaderText", "column \"%1\" of table \"%2\" lies outside the row")},
    {QT_TRANSLATE_NOOP(
        "ReaderText", "column \"%1\" of table \"%2\" lies beyond the table's %3 variable columns")},
    {QT_TRANSLATE_NOOP(
        "ReaderText", "column \"%1\" of table \"%2\" shares its place among the variable columns")},
    {QT_TRANSLATE_NOOP("ReaderText", "the definition of table \"%1\" has overlapping columns")},
    {QT_TRANSLATE_NOOP("ReaderText", "table \"%1\" has no column %2")},
    {QT_TRANSLATE_NOOP("ReaderText",
                       "the definition of table \"%1\" runs on for more than %2 pages")},
    {QT_TRANSLATE_NOOP("ReaderText",
                       "the definition of table \"%1\" goes on at page %2, which holds no "
                       "definition")},
    {QT_TRANSLATE_NOOP("ReaderText", "a table has no name")},
    {QT_TRANSLATE_NOOP("ReaderText", "the definition of table \"%1\" cannot be read")},
    {QT_TRANSLATE_NOOP("ReaderText", "the columns of table \"%1\" cannot be read")},
    {QT_TRANSLATE_NOOP("ReaderText", "a column of table \"%1\" has no name")},
    {QT_TRANSLATE_NOOP("ReaderText", "table \"%1\" holds %2 rows, but %3 could be read")},
    // Rows and their values.
    {QT_TRANSLATE_NOOP("ReaderText", "%1 is too short")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 has %2 columns, but the table at most %3")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 is too short for its fixed values")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 is too short for its %2 columns")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 has %2 variable columns, more than fit")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 has its variable values out of order or outside the row")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 has its variable values apart from its fixed ones")},
    {QT_TRANSLATE_NOOP("ReaderText",
                       "%1 has %2 variable values, but column \"%3\" is the variable column %4")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1, column \"%2\", lies beyond the row's %3 columns")},
    {QT_TRANSLATE_NOOP("ReaderText",
                       "%1, column \"%2\", holds %3 bytes, more than its width of %4")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1, column \"%2\", holds %3 bytes where its type takes %4")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1, column \"%2\", holds an odd number of bytes")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1, column \"%2\", has a short long-value header")},
    {QT_TRANSLATE_NOOP("ReaderText",
                       "%1, column \"%2\", holds %3 bytes, but its value is kept elsewhere")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 lies outside its page")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 holds no date and time")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 has a type of no fixed size")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 holds no calculated value")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 has a short long-value header")},
    // Long values.
    {QT_TRANSLATE_NOOP("ReaderText", "%1 records %2 bytes but holds %3")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 claims %2 bytes")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 records %2 bytes, but its long-value row holds %3")},
    {QT_TRANSLATE_NOOP("ReaderText",
                       "%1: its long-value chain does not add up to the %2 bytes recorded")},
    {QT_TRANSLATE_NOOP("ReaderText",
                       "%1: its long-value chain ends after %2 of the %3 bytes recorded")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1, which is missing")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1, which is not a long-value page")},
    {QT_TRANSLATE_NOOP("ReaderText",
                       "%1 reaches long-value row %2 of page %3, which another value or its own "
                       "chain reached before")},
    {QT_TRANSLATE_NOOP("ReaderText", "its values decode to more than three times the file's size")},
    {QT_TRANSLATE_NOOP("ReaderText", "it holds more values than its size allows")},
    // The list of tables.
    {QT_TRANSLATE_NOOP("ReaderText", "the list of tables cannot be read")},
    {QT_TRANSLATE_NOOP("ReaderText",
                       "the list of tables has no column \"%1\" of the type it takes")},
    {QT_TRANSLATE_NOOP("ReaderText", "%1 names an object of %2 bytes")},
    {QT_TRANSLATE_NOOP("ReaderText", "the list of tables is incomplete")},
    // The helper itself.
    {QT_TRANSLATE_NOOP("ReaderText", "not a regular file")},
    {QT_TRANSLATE_NOOP("ReaderText", "the current folder cannot be read")},
    {QT_TRANSLATE_NOOP("ReaderText", "reading it needs more memory than allowed")},
    {QT_TRANSLATE_NOOP("ReaderText", "the reader of the stream is gone")},
    // What the stream from the helper held, as its decoder tells it.
    {QT_TRANSLATE_NOOP("ReaderText", "an empty name")},
    {QT_TRANSLATE_NOOP("ReaderText", "data after the end of the stream")},
    {QT_TRANSLATE_NOOP("ReaderText", "an unknown stream header")},
    {QT_TRANSLATE_NOOP("ReaderText", "an unexpected record")},
    {QT_TRANSLATE_NOOP("ReaderText", "a table without columns")},
    {QT_TRANSLATE_NOOP("ReaderText", "an unknown column kind")},
    {QT_TRANSLATE_NOOP("ReaderText", "more values than the file can hold")},
    {QT_TRANSLATE_NOOP("ReaderText", "a table whose row count does not match its rows")},
    {QT_TRANSLATE_NOOP("ReaderText", "a table left out with values still to come")},
    {QT_TRANSLATE_NOOP("ReaderText", "a count of later values that does not match the rows")},
    {QT_TRANSLATE_NOOP("ReaderText", "more later values than announced")},
    {QT_TRANSLATE_NOOP("ReaderText", "a later value that is no text or blob")},
    {QT_TRANSLATE_NOOP("ReaderText", "a trailer that does not match what came before it")},
    {QT_TRANSLATE_NOOP("ReaderText", "a value of %1 bytes")},
    {QT_TRANSLATE_NOOP("ReaderText", "more text than the file can hold")},
    {QT_TRANSLATE_NOOP("ReaderText", "an unknown value tag")},
};

// How a capture is matched and then put back. Name is the text between quotes, kept as it is.
// Number is digits, kept. Phrase is any text, which must itself translate. Free is any text,
// translated when it can be and kept as it stands otherwise.
enum class Part { Name, Number, Phrase, Free };

// A phrasing compiled into an anchored expression. `numbers` and `parts` run in step with the
// captures, the first entry for capture 1.
struct Pattern
{
    const Phrasing* phrasing;
    QRegularExpression expression;
    QList<int> numbers; // the placeholder of each capture, in order
    QList<Part> parts;
    // Used only to order the patterns: more fixed text means a more particular phrasing.
    qsizetype fixed = 0; // characters outside the placeholders
};

// Built once on first use; C++ makes the initialisation of a function-local static thread-safe.
// Each phrasing's placeholders are classified, the literal text between them is escaped, and one
// capture is added per placeholder. For example, "row %1 of %2" with phrase 2 becomes `row (\d+)
// of (.+?)`: %1 is a Number, %2 a Phrase, and fixed is 8.
const QList<Pattern>& patterns()
{
    static const QList<Pattern> all = [] {
        QList<Pattern> list;
        // Captures an optional opening quote, the single digit of %1 to %9, and an optional
        // closing quote.
        const QRegularExpression placeholder(QStringLiteral("(\")?%(\\d)(\")?"));
        for (const Phrasing& phrasing : phrasings) {
            const QString source = QString::fromUtf8(phrasing.source);
            Pattern pattern{&phrasing, {}, {}, {}, 0};
            QString expression;
            qsizetype at = 0;
            for (auto it = placeholder.globalMatch(source); it.hasNext();) {
                const auto match = it.next();
                const int number = match.captured(2).toInt();
                const bool last = match.capturedEnd() == source.size();
                // The tests run in this order: quotes on both sides, then the opening position or
                // the declared phrase, then a free last placeholder, and everything else is a
                // Number. A quote on only one side is no Name; it is kept as literal text around
                // the capture.
                const Part part = match.hasCaptured(1) && match.hasCaptured(3) ? Part::Name
                                  : match.capturedStart() == 0 || number == phrasing.phrase
                                      ? Part::Phrase
                                  : phrasing.freeTail && last ? Part::Free
                                                              : Part::Number;
                const QString before = source.mid(at, match.capturedStart() - at);
                expression += QRegularExpression::escape(before);
                pattern.fixed += before.size();
                switch (part) {
                case Part::Name:
                    expression += QStringLiteral("\"([^\"]*)\"");
                    // The two quotes are fixed text even though the template writes them as part
                    // of the placeholder.
                    pattern.fixed += 2;
                    break;
                case Part::Number:
                    expression += QRegularExpression::escape(match.captured(1)) +
                                  QStringLiteral("(\\d+)") +
                                  QRegularExpression::escape(match.captured(3));
                    break;
                case Part::Phrase:
                case Part::Free:
                    // `(.+?)` needs at least one character. Because the expression is anchored,
                    // the lazy capture still has to stretch to wherever the following literal text
                    // makes the whole text match.
                    expression += QRegularExpression::escape(match.captured(1)) +
                                  QStringLiteral("(.+?)") +
                                  QRegularExpression::escape(match.captured(3));
                    break;
                }
                pattern.numbers.append(number);
                pattern.parts.append(part);
                at = match.capturedEnd();
            }
            expression += QRegularExpression::escape(source.mid(at));
            pattern.fixed += source.size() - at;
            // Anchoring makes the expression match the whole text, never just part of it.
            pattern.expression.setPattern(QRegularExpression::anchoredPattern(expression));
            list.append(pattern);
        }
        // The most particular phrasing first: "%1, which is missing" before "%1 is missing".
        std::stable_sort(list.begin(), list.end(),
                         [](const Pattern& a, const Pattern& b) { return a.fixed > b.fixed; });
        return list;
    }();
    return all;
}

// Puts each %n of the template in one pass, so that what is put is never read again.
QString fill(const QString& templ, const QStringList& arguments)
{
    QString out;
    for (qsizetype i = 0; i < templ.size(); ++i) {
        if (templ[i] == u'%' && i + 1 < templ.size() && templ[i + 1].isDigit()) {
            const int n = templ[i + 1].digitValue();
            // A %0, or a %n beyond the arguments, is copied as it stands. fill("page %1", {"%2"})
            // gives "page %2", and that %2 is not filled again.
            if (n >= 1 && n <= arguments.size()) {
                out += arguments[n - 1];
                ++i;
                continue;
            }
        }
        out += templ[i];
    }
    return out;
}

// Tries the patterns in order and uses the first one whose captures all fit. Phrase and Free
// captures are translated recursively. "row 3 of page 7" matches "row %1 of %2": "3" is kept, and
// "page 7" becomes the translation of "page %1" filled with "7".
std::optional<QString> translated(const QString& text, int depth)
{
    // Past six levels of nesting nothing translates. A Phrase capture then fails its pattern,
    // while a Free one is kept as it is.
    if (depth > 6)
        return std::nullopt;
    for (const Pattern& pattern : patterns()) {
        const auto match = pattern.expression.match(text);
        if (!match.hasMatch())
            continue;
        // One slot per capture, indexed by placeholder number. This relies on each phrasing
        // numbering its placeholders from %1 without gaps or repeats.
        QStringList arguments(pattern.numbers.size());
        bool fits = true;
        for (qsizetype i = 0; i < pattern.numbers.size() && fits; ++i) {
            const QString text = match.captured(int(i) + 1);
            QString& argument = arguments[pattern.numbers[i] - 1];
            const Part part = pattern.parts[i];
            if (part == Part::Name || part == Part::Number) {
                argument = text;
            } else if (const auto phrase = translated(text, depth + 1)) {
                argument = *phrase;
            } else if (part == Part::Free) {
                argument = text;
            } else {
                // An untranslatable Phrase rejects this pattern, and the search goes on with the
                // next one.
                fits = false;
            }
        }
        // With no translation loaded, translate returns the English source, so the helper's text
        // is rebuilt from its own pieces.
        if (fits)
            return fill(QCoreApplication::translate("ReaderText", pattern.phrasing->source),
                        arguments);
    }
    return std::nullopt;
}

} // namespace

// Text that matches no phrasing is returned unchanged.
QString readerText(const QString& helperText)
{
    return translated(helperText, 0).value_or(helperText);
}

} // namespace archive

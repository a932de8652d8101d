// SPDX-License-Identifier: GPL-3.0-or-later
// Article source files: a header of "Key: value" lines, an empty line, then the text as it
// stands. The format is described in docs/archive-sources.md.

#include "ArchiveWriter.h"
#include "ArticleRules.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

namespace tools {

namespace {

// Stateless makes each call stand alone. ConvertInitialBom keeps a leading U+FEFF as a character
// instead of dropping it, so checkText can still refuse it.
QString decodeUtf8(const QByteArray& bytes, const QString& file, const QString& what)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    // Any invalid byte sequence refuses the whole file; the partly decoded text is discarded.
    if (decoder.hasError())
        refuse(file, QStringLiteral("%1 is not valid UTF-8").arg(what));
    return text;
}

// Only spaces and tabs are trimmed, so other whitespace stays part of the key or value.
QString trimBlanks(QString s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b);
}

int parseNumber(const QString& value, const QString& key, const QString& file)
{
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok, 10);
    // Requires an optional sign followed only by ASCII digits: "12" and "-5" pass, while "1.0" and
    // "1 2" are refused as not whole numbers.
    const bool digits = !value.isEmpty() &&
                        std::all_of(value.begin() + (value[0] == u'-' || value[0] == u'+'),
                                    value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits)
        refuse(file, QStringLiteral("%1 \"%2\" is not a whole number").arg(key, value));
    // A digit string too long for qlonglong fails conversion and is reported as out of range as
    // well, for example "99999999999999999999".
    if (!ok || n < -32768 || n > 32767)
        refuse(file,
               QStringLiteral("%1 %2 is outside the 16-bit range -32768..32767").arg(key, value));
    return int(n);
}

void setField(ArticleRow& row, const QString& key, const QString& value, const QString& file)
{
    // Keys match case-insensitively, while messages quote the key as written.
    const QString k = key.toLower();
    if (k == u"id")
        row.id = parseNumber(value, QStringLiteral("Id"), file);
    else if (k == u"issue")
        row.no1 = parseNumber(value, QStringLiteral("Issue"), file);
    else if (k == u"title")
        row.titrAsli = value;
    else if (k == u"author")
        row.authr = value;
    else if (k == u"page")
        row.page = value;
    else if (k == u"season")
        row.season = value;
    else
        refuse(file, QStringLiteral("unknown header key \"%1\" (known: Id, Issue, Title, Author, "
                                    "Page, Season)")
                         .arg(key));
}

} // namespace

ArticleRow readArticleSource(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        refuse(file, QStringLiteral("cannot read the file (%1)").arg(f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        refuse(file, QStringLiteral("cannot read the file (%1)").arg(f.errorString()));
    // The byte order mark is refused on the raw bytes; elsewhere U+FEFF decodes as an ordinary
    // character.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        refuse(file, QStringLiteral("starts with a byte order mark; save it as UTF-8 without one"));

    ArticleRow row;
    row.source = file;
    QStringList seen;
    qsizetype pos = 0;
    // line counts header lines from 1 for messages.
    for (int line = 1; pos < bytes.size(); ++line) {
        qsizetype end = bytes.indexOf('\n', pos);
        const bool terminated = end >= 0;
        if (!terminated)
            end = bytes.size();
        QByteArray raw = bytes.mid(pos, end - pos);
        // pos skips the newline; on an unterminated last line it stops at the end, which ends the
        // loop.
        pos = terminated ? end + 1 : end;
        // CRLF header lines are accepted by dropping the CR; the text after the empty line keeps
        // its bytes unchanged.
        if (raw.endsWith('\r'))
            raw.chop(1);
        // If the file ends without an empty line, matn stays NULL.
        if (raw.isEmpty()) { // the empty line: the text follows, byte for byte
            // Everything after the separator line becomes the text; when nothing follows, the text
            // is empty but present, not NULL.
            row.matn = decodeUtf8(bytes.mid(pos), file, QStringLiteral("the text"));
            break;
        }
        const QString text = decodeUtf8(raw, file, QStringLiteral("header line %1").arg(line));
        // Splits at the first colon, so values may contain colons.
        const qsizetype colon = text.indexOf(u':');
        if (colon < 0)
            refuse(file, QStringLiteral("header line %1 is not \"Key: value\" (an empty line "
                                        "must separate the header from the text)")
                             .arg(line));
        const QString key = trimBlanks(text.left(colon));
        // Duplicates are compared case-insensitively, matching setField, so "Id" and "ID" clash.
        if (seen.contains(key, Qt::CaseInsensitive))
            refuse(file, QStringLiteral("header key \"%1\" appears twice").arg(key));
        seen.append(key);
        setField(row, key, trimBlanks(text.mid(colon + 1)), file);
    }
    // The table's own rules (Id present, ranges, widths, BOM and NUL) run here so that errors name
    // this file.
    checkArticle(row, file);
    return row;
}

std::vector<ArticleRow> readArticleSources(const QStringList& paths)
{
    std::vector<ArticleRow> rows;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.exists())
            refuse(path, QStringLiteral("no such file or folder"));
        // A path that exists but is not a folder is read as a file, whatever its extension.
        if (!info.isDir()) {
            rows.push_back(readArticleSource(path));
            continue;
        }
        QStringList files;
        QDirIterator it(path, {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        // Sorting by full path makes the row order independent of directory iteration order.
        files.sort();
        for (const QString& file : files)
            rows.push_back(readArticleSource(file));
    }
    return rows;
}

} // namespace tools

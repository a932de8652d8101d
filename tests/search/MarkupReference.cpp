// SPDX-License-Identifier: GPL-3.0-or-later

#include "MarkupReference.h"

#include "search/FindText.h"

#include <QList>
#include <QStringView>
#include <algorithm>
#include <iterator>
#include <utility>

namespace reference {

namespace {

QString upperUnits(const QString& text)
{
    QString upper(text.size(), Qt::Uninitialized);
    const QChar* in = text.constData();
    QChar* out = upper.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(search::compareForm(in[i].unicode()));
    return upper;
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiAlnum(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

// A '<' opens markup only where an HTML parser would take it so: before a letter, '/', '!'
// or '?'. Anything else is a literal character of the text.
bool opensMarkup(const QString& s, qsizetype i)
{
    if (s[i] != u'<' || i + 1 >= s.size())
        return false;
    const QChar next = s[i + 1];
    return isAsciiLetter(next) || next == u'/' || next == u'!' || next == u'?';
}

// End (one past) of the tag or comment starting at i. Quoted attribute values may hold '>'.
qsizetype markupEnd(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    if (QStringView(s).mid(i).startsWith(u"<!--")) {
        const qsizetype close = s.indexOf(u"-->", i + 4);
        return close < 0 ? n : close + 3;
    }
    QChar quote;
    QChar previous; // last character outside blanks, to tell a quoted value from a stray quote
    for (qsizetype j = i + 1; j < n; ++j) {
        const QChar c = s[j];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'>')
            return j + 1;
        if ((c == u'"' || c == u'\'') && previous == u'=')
            quote = c;
        if (!c.isSpace())
            previous = c;
    }
    return n;
}

bool holdsNoPageText(QStringView name)
{
    return std::any_of(std::begin(search::kNoPageTextElements),
                       std::end(search::kNoPageTextElements), [name](const char16_t* n) {
                           return name.compare(QStringView(n), Qt::CaseInsensitive) == 0;
                       });
}

bool endsTagName(QChar c)
{
    return c.isSpace() || c == u'/' || c == u'>';
}

// Where the content of the element opened by the start tag [i, tagEnd) ends: at its end tag,
// when the element holds no page text; otherwise tagEnd itself.
qsizetype hiddenContentEnd(const QString& s, qsizetype i, qsizetype tagEnd)
{
    if (!isAsciiLetter(s[i + 1]))
        return tagEnd;
    qsizetype nameEnd = i + 1;
    while (nameEnd < tagEnd && !endsTagName(s[nameEnd]))
        ++nameEnd;
    const QStringView name = QStringView(s).mid(i + 1, nameEnd - i - 1);
    if (!holdsNoPageText(name))
        return tagEnd;
    if (name.compare(u"plaintext", Qt::CaseInsensitive) == 0)
        return s.size();
    for (qsizetype at = s.indexOf(u"</", tagEnd); at >= 0; at = s.indexOf(u"</", at + 2)) {
        const qsizetype after = at + 2 + name.size();
        if (QStringView(s).mid(at + 2, name.size()).compare(name, Qt::CaseInsensitive) == 0 &&
            (after == s.size() || endsTagName(s[after])))
            return at;
    }
    return s.size();
}

// End (one past) of an entity reference starting at i, or -1 when '&' starts none.
qsizetype entityEnd(const QString& s, qsizetype i)
{
    constexpr qsizetype kLongestName = 32;
    qsizetype j = i + 1;
    if (j < s.size() && s[j] == u'#')
        ++j;
    const qsizetype first = j;
    while (j < s.size() && j - i <= kLongestName && isAsciiAlnum(s[j]))
        ++j;
    if (j > first && j < s.size() && s[j] == u';')
        return j + 1;
    return -1;
}

} // namespace

QString highlightMarkup(const QString& markup, const QString& pSearchClause, int* replaced)
{
    int marks = 0;
    if (replaced)
        *replaced = 0;
    if (pSearchClause.isEmpty())
        return markup;

    const QString upperText = upperUnits(markup);
    const QString upperTerm = upperUnits(pSearchClause);
    const QString open = u"<span class=\"%1\">"_qs.arg(QString::fromUtf16(search::kHighlightClass));
    const QString close = u"</span>"_qs;
    const qsizetype n = markup.size();
    const qsizetype termSize = pSearchClause.size();

    QString out;
    out.reserve(n + n / 8);
    qsizetype pos = 0;
    while (pos < n) {
        if (opensMarkup(markup, pos)) {
            const qsizetype end = hiddenContentEnd(markup, pos, markupEnd(markup, pos));
            out.append(QStringView(markup).mid(pos, end - pos));
            pos = end;
            continue;
        }
        // A run of text up to the next tag or comment.
        qsizetype runEnd = pos + 1;
        while ((runEnd = markup.indexOf(u'<', runEnd)) >= 0 && !opensMarkup(markup, runEnd))
            ++runEnd;
        if (runEnd < 0)
            runEnd = n;

        // Entities of the run in ascending order, so that a match never cuts one apart.
        QList<std::pair<qsizetype, qsizetype>> entities;
        const QStringView run = QStringView(markup).first(runEnd);
        for (qsizetype a = run.indexOf(u'&', pos); a >= 0; a = run.indexOf(u'&', a + 1)) {
            const qsizetype e = entityEnd(markup, a);
            if (e > 0 && e <= runEnd)
                entities.append({a, e});
        }
        auto insideEntity = [&entities](qsizetype at) {
            auto after = std::upper_bound(entities.cbegin(), entities.cend(), at,
                                          [](qsizetype v, const auto& e) { return v < e.first; });
            return after != entities.cbegin() && at < std::prev(after)->second &&
                   at > std::prev(after)->first;
        };

        const QStringView upperRun = QStringView(upperText).first(runEnd);
        qsizetype copied = pos;
        qsizetype from = pos;
        while (true) {
            const qsizetype at = upperRun.indexOf(upperTerm, from);
            if (at < 0)
                break;
            if (insideEntity(at) || insideEntity(at + termSize)) {
                from = at + 1;
                continue;
            }
            out.append(QStringView(markup).mid(copied, at - copied));
            out.append(open).append(QStringView(markup).mid(at, termSize)).append(close);
            ++marks;
            copied = from = at + termSize;
        }
        out.append(QStringView(markup).mid(copied, runEnd - copied));
        pos = runEnd;
    }
    if (replaced)
        *replaced = marks;
    return out;
}

} // namespace reference

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Error messages are shown to the reader as they stand: they must arrive whole and stay short.

#include <QString>
#include <string>

namespace errors {

// The start of a text that a message quotes (a statement, a search term, a stored value): long
// ones end in "…" after `limit` characters, so that a message stays readable whatever the
// archive or the reader supplied.
inline QString quotedStart(const QString& text, qsizetype limit = 200)
{
    if (text.size() <= limit)
        return text;
    const qsizetype cut = text[limit - 1].isHighSurrogate() ? limit - 1 : limit;
    return text.left(cut) + QChar(0x2026);
}

// A message as std::exception::what() carries it: UTF-8 with every NUL written "\0", since
// readers of the C string would otherwise lose all that follows (often the cause).
inline std::string whatText(const QString& message)
{
    QString text = message;
    text.replace(QChar(u'\0'), QStringLiteral("\\0"));
    return text.toStdString();
}

} // namespace errors

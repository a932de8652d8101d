// SPDX-License-Identifier: GPL-3.0-or-later

#include "viewer/StrToInt.h"

#include "errors/ErrorText.h"
#include "viewer/ConvertError.h"

#include <cstdint>
#include <limits>

namespace viewer {

int StrToInt(const QString& text)
{
    // The error is built only when a check fails, and it quotes the text as it was given.
    const auto fail = [&text]() {
        return ConvertError(
            QStringLiteral("''%1'' is not a valid integer value").arg(errors::quotedStart(text)));
    };
    qsizetype i = 0;
    // Spaces and tabs are skipped only before the sign, so a blank after the sign or after the
    // digits fails as a non-digit.
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // An empty text, an all-blank text or a lone sign has no digits left here, and it fails.
    if (i == text.size())
        throw fail();
    // Accumulate the magnitude in 64 bits; the limit of a negative number is one larger.
    const std::int64_t limit =
        negative ? -std::int64_t(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            throw fail();
        value = value * 10 + (c - u'0');
        // The value is checked after every digit, so it never goes past limit*10+9 and the 64-bit
        // sum cannot overflow; "-2147483648" reaches exactly 2147483648 and passes, while
        // "2147483648" fails.
        if (value > limit)
            throw fail();
    }
    // Negating 2147483648 in 64 bits gives the int minimum, which fits the cast.
    return static_cast<int>(negative ? -value : value);
}

} // namespace viewer

// SPDX-License-Identifier: GPL-3.0-or-later

#include "Field.h"

#include "ArchiveError.h"
#include "errors/ErrorText.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>

namespace archive {

// NULL reads as 0, integer types are narrowed to int, and any other value is converted or falls
// through to the error at the end.
int Field::AsInteger() const
{
    switch (value_.typeId()) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Short:
        return int(value_.toLongLong());
    // Rounded half away from zero, so 2.5 gives 3 and -2.5 gives -3; NaN, infinities and
    // magnitudes at or above INT_MAX fall through to the error.
    case QMetaType::Double: {
        const double v = value_.toDouble();
        if (std::isfinite(v) && std::abs(v) < double(std::numeric_limits<int>::max()))
            return int(std::lround(v));
        break;
    }
    default: {
        if (value_.isNull())
            return 0;
        bool ok = false;
        // Text is trimmed first, so " 42 " gives 42, while "4x" or an empty text fails.
        const int v = value_.toString().trimmed().toInt(&ok);
        if (ok)
            return v;
        break;
    }
    }
    throw ArchiveError(QCoreApplication::translate(
                           "archive", "\"%1\" is not a valid integer value for the field \"%2\"")
                           .arg(errors::quotedStart(value_.toString()), name_));
}

QString Field::AsString() const
{
    if (value_.isNull())
        return QString();
    switch (value_.typeId()) {
    case QMetaType::Double:
        // Fifteen significant digits, so 0.1 reads as "0.1" and 1e20 as "1e+20".
        return QString::number(value_.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
        // Bytes are taken as Latin-1, one character per byte.
        return QString::fromLatin1(value_.toByteArray());
    default:
        return value_.toString();
    }
}

QString Field::AsWideString() const
{
    return AsString();
}

} // namespace archive

// SPDX-License-Identifier: GPL-3.0-or-later

#include "ArticleRules.h"

#include <limits>
#include <stdexcept>

namespace tools {

namespace {

// NULL passes. The range is that of the 2-byte Int columns the values are stored in.
void checkInt(const std::optional<int>& value, const QString& name, const QString& label)
{
    if (value && (*value < std::numeric_limits<int16_t>::min() ||
                  *value > std::numeric_limits<int16_t>::max()))
        refuse(label, QStringLiteral("%1 %2 is outside the 16-bit range -32768..32767")
                          .arg(name)
                          .arg(*value));
}

void checkText(const std::optional<QString>& value, const QString& name, int width,
               const QString& label)
{
    // NULL is allowed for every text column.
    if (!value)
        return;
    // Width is counted in UTF-16 code units, so a character outside the Basic Multilingual Plane
    // counts as two.
    if (value->size() > width)
        refuse(label, QStringLiteral("%1 is %2 characters long; at most %3 fit")
                          .arg(name)
                          .arg(value->size())
                          .arg(width));
    // FF FE at the start of a stored text marks compressed text to every reader.
    if (value->startsWith(QChar(0xFEFF)))
        refuse(label, QStringLiteral("%1 starts with U+FEFF (a byte order mark)").arg(name));
    // Readers hand texts on as C strings: everything after a NUL would be lost.
    if (value->contains(QChar(0)))
        refuse(label, QStringLiteral("%1 contains a NUL character").arg(name));
}

} // namespace

void refuse(const QString& label, const QString& problem)
{
    throw std::runtime_error(QStringLiteral("%1: %2").arg(label, problem).toStdString());
}

QString rowLabel(const ArticleRow& row, size_t index)
{
    // The index is zero-based and the label counts from 1: index 0 with Id 7 gives "row 1 (Id 7)".
    if (!row.source.isEmpty())
        return row.source;
    return row.id ? QStringLiteral("row %1 (Id %2)").arg(index + 1).arg(*row.id)
                  : QStringLiteral("row %1").arg(index + 1);
}

void checkArticle(const ArticleRow& row, const QString& label)
{
    // Id is the only field that may not be NULL; checkInt alone would let a NULL through.
    if (!row.id)
        refuse(label, QStringLiteral("Id is missing"));
    checkInt(row.id, QStringLiteral("Id"), label);
    checkInt(row.no1, QStringLiteral("Issue (No1)"), label);
    checkText(row.titrAsli, QStringLiteral("Title (Titr_Asli)"), TitrAsliWidth, label);
    checkText(row.authr, QStringLiteral("Author (Authr)"), AuthrWidth, label);
    checkText(row.page, QStringLiteral("Page"), PageWidth, label);
    checkText(row.season, QStringLiteral("Season"), SeasonWidth, label);
    // The limit is 0xFFFFFF / 2 = 8,388,607 code units, so the byte length, at most 16,777,214,
    // fits the 24-bit length field.
    checkText(row.matn, QStringLiteral("Text (Matn)"), MatnMaxUnits, label);
}

} // namespace tools

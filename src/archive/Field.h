// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QVariant>

namespace archive {

// One column of a data set's current row. NULL reads as 0 or the empty text.
class Field final
{
public:
    Field(QString name, QVariant value, bool isInteger) noexcept
        : name_(std::move(name)), value_(std::move(value)), isInteger_(isInteger)
    {
    }

    const QString& FieldName() const { return name_; }
    bool IsNull() const { return value_.isNull(); }
    // Raises ArchiveError for a text that is not an integer.
    int AsInteger() const;
    QString AsString() const;
    QString AsWideString() const;
    const QVariant& Value() const { return value_; }

private:
    QString name_;
    QVariant value_;
    bool isInteger_;
};

} // namespace archive

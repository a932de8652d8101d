// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DataSet.h"
#include "KavreshColumns.h"

namespace archive {

// The archive table's columns as the data sets over it declare them.
inline QList<FieldDef> kavreshFieldDefs()
{
    QList<FieldDef> defs;
    for (const KavreshColumn& column : kavreshColumns) {
        const QString name = QString::fromLatin1(column.name.data(), column.name.size());
        switch (column.kind) {
        case KavreshColumn::Kind::Integer:
            defs.append({name, FieldType::SmallInt, 0});
            break;
        case KavreshColumn::Kind::Text:
            defs.append({name, FieldType::WideString, column.width});
            break;
        case KavreshColumn::Kind::Memo:
            defs.append({name, FieldType::WideMemo, 0});
            break;
        }
    }
    return defs;
}

} // namespace archive

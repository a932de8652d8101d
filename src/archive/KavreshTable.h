#pragma once

#include "DataSet.h"

namespace archive {

// The seven columns of the archive table as the data sets over it declare them.
inline QList<FieldDef> kavreshFieldDefs()
{
    return {
        {QStringLiteral("Id"), FieldType::SmallInt, 0},
        {QStringLiteral("No1"), FieldType::SmallInt, 0},
        {QStringLiteral("Authr"), FieldType::WideString, 50},
        {QStringLiteral("Titr_Asli"), FieldType::WideString, 100},
        {QStringLiteral("Matn"), FieldType::WideMemo, 0},
        {QStringLiteral("Page"), FieldType::WideString, 50},
        {QStringLiteral("Season"), FieldType::WideString, 100},
    };
}

} // namespace archive

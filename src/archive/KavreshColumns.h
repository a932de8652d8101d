// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The archive table and its seven columns, in the order of the file: declared once for the reader's
// data sets and for the archive builder, so the two cannot drift apart.

#include <array>
#include <string_view>

namespace archive {

// The archive table: the one table the reader needs whole.
inline constexpr std::string_view kavreshTable = "Kavresh";

struct KavreshColumn
{
    enum class Kind { Integer, Text, Memo };
    std::string_view name;
    Kind kind;
    int width; // a text column's most UTF-16 code units; 0 otherwise
};

inline constexpr std::array<KavreshColumn, 7> kavreshColumns{{
    {"Id", KavreshColumn::Kind::Integer, 0},
    {"No1", KavreshColumn::Kind::Integer, 0},
    {"Authr", KavreshColumn::Kind::Text, 50},
    {"Titr_Asli", KavreshColumn::Kind::Text, 100},
    {"Matn", KavreshColumn::Kind::Memo, 0},
    {"Page", KavreshColumn::Kind::Text, 50},
    {"Season", KavreshColumn::Kind::Text, 100},
}};

// The width of the named text column.
consteval int kavreshColumnWidth(std::string_view name)
{
    for (const KavreshColumn& column : kavreshColumns)
        if (column.name == name)
            return column.width;
    throw "no such column";
}

} // namespace archive

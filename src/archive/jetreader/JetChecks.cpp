// SPDX-License-Identifier: GPL-3.0-or-later

#include "JetChecks.h"

#include "JetValues.h"
#include "ReadFailure.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace archive::reader {
namespace {

std::string number(std::uint64_t n)
{
    return std::to_string(n);
}

// What a Jet 4 definition records of each column beside what libmdb reads, by column number: the
// flags Access 2010 added (a calculated column's among them), the size, and a numeric column's
// scale (libmdb's names for that byte and the precision's are the wrong way round).
struct Recorded
{
    unsigned char extraFlags = 0;
    unsigned size = 0;
    int scale = 0; // of a numeric column
};

std::map<unsigned, Recorded> recordedColumns(const Definition& definition)
{
    constexpr std::size_t kDescriptor = 25;
    std::map<unsigned, Recorded> columns;
    if (definition.size() < 63)
        return columns;
    const std::size_t first = 63 + 12 * std::size_t(le32(definition.data() + 51));
    const unsigned count = le16(definition.data() + 45);
    for (std::size_t i = 0; i < count && first + (i + 1) * kDescriptor <= definition.size(); ++i) {
        const unsigned char* d = definition.data() + first + i * kDescriptor;
        columns[le16(d + 5)] = {d[16], le16(d + 23), d[12]};
    }
    return columns;
}

// Access 2010 marks a calculated column in its extra flags.
constexpr unsigned char kCalculatedFlags = 0xc0;

// No fixed value takes more than a row can hold.
constexpr int kMaxFixedBytes = 4096;

} // namespace

void checkRowTable(const unsigned char* page, std::size_t pageSize, std::size_t rowCountOffset,
                   std::uint32_t pageNumber)
{
    const unsigned rows = le16(page + rowCountOffset);
    const std::size_t tableEnd = rowCountOffset + 2 + 2 * std::size_t(rows);
    const std::string where = "page " + number(pageNumber);
    if (tableEnd > pageSize)
        damaged(where + " lists " + number(rows) + " rows, more than fit in it");
    std::size_t end = pageSize;
    for (unsigned i = 0; i < rows; ++i) {
        const unsigned entry = le16(page + rowCountOffset + 2 + 2 * i);
        const std::size_t start = entry & kRowOffsetMask;
        if (start < tableEnd || start > pageSize)
            damaged("row " + number(i) + " of " + where + " lies outside the page");
        if (start > end)
            damaged("row " + number(i) + " of " + where + " overlaps the row before it");
        if (start == end && !(entry & kRowDeleted))
            damaged("row " + number(i) + " of " + where + " is empty");
        end = start;
    }
}

std::pair<std::size_t, std::size_t> rowSpan(const unsigned char* page, std::size_t pageSize,
                                            std::size_t rowCountOffset, unsigned row)
{
    const std::size_t start = le16(page + rowCountOffset + 2 + 2 * row) & kRowOffsetMask;
    const std::size_t end =
        row == 0 ? pageSize : le16(page + rowCountOffset + 2 * row) & kRowOffsetMask;
    return {start, end};
}

std::optional<int> fixedSize(int type)
{
    switch (type) {
    case MDB_BYTE:
        return 1;
    case MDB_INT:
        return 2;
    case MDB_LONGINT:
    case MDB_FLOAT:
    case MDB_COMPLEX:
        return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME:
    case kBigIntType:
        return 8;
    case MDB_REPID:
        return 16;
    case MDB_NUMERIC:
        return 17;
    case kExtendedDateTimeType:
        return int(kExtendedDateTimeBytes);
    default:
        return std::nullopt;
    }
}

VariableFixedValue variableFixedValue(int typeSize, std::size_t length)
{
    if (length == 0)
        return VariableFixedValue::Empty;
    return length == std::size_t(typeSize) ? VariableFixedValue::Whole : VariableFixedValue::Wrong;
}

TableShape::TableShape(const std::string& table, MdbTableDef* def, const Definition& definition,
                       bool jet3, bool calculatedColumns)
    : table_(table), jet3_(jet3)
{
    // Columns deleted from a table keep their place in the rows: the definition records how many
    // places a row may have.
    maxColumns_ = jet3 || definition.size() < 45 ? 0 : le16(definition.data() + 41);
    varColumns_ = def->num_var_cols;
    const std::map<unsigned, Recorded> recorded =
        jet3 ? std::map<unsigned, Recorded>() : recordedColumns(definition);
    std::set<unsigned> slots;
    std::set<unsigned> varIndexes;
    std::vector<std::pair<int, int>> fixedSpans;
    for (unsigned i = 0; i < def->num_cols; ++i) {
        const auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
        const auto found = recorded.find(unsigned(col->col_num));
        const Recorded extra = found != recorded.end() ? found->second : Recorded{};
        ColumnShape column{col->name,
                           col->col_type,
                           col->col_size,
                           col->is_fixed != 0,
                           col->fixed_offset,
                           col->var_col_num,
                           unsigned(col->col_num),
                           false,
                           0,
                           extra.scale};
        const bool longValue = column.type == MDB_MEMO || column.type == MDB_OLE;
        // Access keeps a calculated value with a wrapping of its own, in the variable part of the
        // row whatever its type; it records 39 bytes for the fixed-size types.
        column.calculated = calculatedColumns && (extra.extraFlags & kCalculatedFlags) != 0 &&
                            !column.fixed && column.type != MDB_BOOL;
        const std::optional<int> size = fixedSize(column.type);
        // A byte flipped in the type would read the row's bytes as another kind of value: the
        // size recorded beside it tells. Access keeps some of its own tables' integers and dates
        // among the variable values, at their size.
        if (size && column.size != *size && !column.calculated)
            wrongColumn(column, "does not match its type");
        if (longValue && (column.size != 0 || column.fixed))
            wrongColumn(column, "does not match its type");
        // libmdb takes no notice of a yes/no column's recorded size, but Access writes 1: an
        // integer whose type byte turned yes/no keeps its own.
        if (column.type == MDB_BOOL && !jet3 && extra.size > 1)
            wrongColumn(column, "does not match its type");
        // A calculated text column records the width 0: its values are wrapped, whatever long.
        if (column.type == MDB_TEXT && !column.calculated &&
            (column.size <= 0 || column.size > (jet3 ? 255 : 510)))
            wrongColumn(column, "has the width " + std::to_string(column.size));
        // Deleted columns keep their numbers, so a row may have more places than the table
        // has columns, but never more than the definition allows.
        if (!jet3 && column.slot >= maxColumns_)
            wrongColumn(column, "has the number " + number(column.slot) + ", beyond the table's " +
                                    number(maxColumns_));
        // libmdb finds a value's null bit by the column's number, and sorts the columns by it.
        if (!slots.insert(column.slot).second)
            wrongColumn(column, "shares its place in the row with another column");
        if (column.fixed && column.type != MDB_BOOL) {
            // Fixed text and binary, and kinds we cannot decode, take their recorded size.
            column.fixedBytes = size ? *size : column.size;
            if (column.fixedBytes <= 0 || column.fixedBytes > kMaxFixedBytes)
                wrongColumn(column, "has the size " + std::to_string(column.size));
            if (column.fixedOffset < 0 || column.fixedOffset > 0xffff)
                wrongColumn(column, "lies outside the row");
            fixedSpans.emplace_back(column.fixedOffset, column.fixedOffset + column.fixedBytes);
        } else if (!column.fixed) {
            // A deleted variable column keeps its place: the definition counts it.
            if (column.varIndex >= def->num_var_cols && !jet3)
                wrongColumn(column, "lies beyond the table's " + number(def->num_var_cols) +
                                        " variable columns");
            if (!varIndexes.insert(column.varIndex).second)
                wrongColumn(column, "shares its place among the variable columns");
        }
        columns_.push_back(std::move(column));
    }
    std::sort(fixedSpans.begin(), fixedSpans.end());
    for (std::size_t i = 1; i < fixedSpans.size(); ++i)
        if (fixedSpans[i].first < fixedSpans[i - 1].second)
            damaged("the definition of table \"" + table_ + "\" has overlapping columns");
}

const ColumnShape& TableShape::column(unsigned slot) const
{
    for (const ColumnShape& column : columns_)
        if (column.slot == slot)
            return column;
    damaged("table \"" + table_ + "\" has no column " + number(slot));
}

void TableShape::wrongColumn(const ColumnShape& column, const std::string& what) const
{
    damaged("column \"" + column.name + "\" of table \"" + table_ + "\" " + what);
}

void TableShape::checkRow(const unsigned char* row, std::size_t size, const Describe& where) const
{
    if (jet3_)
        return;
    // Jet 4: u16 column count, fixed area, then (when the table has variable columns) the
    // variable data, and from the end: the null mask, the variable-column count, their offsets
    // last to first, and the end-of-data offset.
    if (size < 2)
        damaged(where() + " is too short");
    const unsigned columns = le16(row);
    if (columns == 0 || columns > maxColumns_)
        damaged(where() + " has " + number(columns) + " columns, but the table at most " +
                number(maxColumns_));
    const std::size_t maskSize = (columns + 7) / 8;
    std::size_t fixedEnd = 2;
    for (const ColumnShape& column : columns_)
        if (column.fixed && column.slot < columns)
            fixedEnd = std::max(fixedEnd, 2 + std::size_t(column.fixedOffset) +
                                              std::size_t(column.fixedBytes));
    // A table without variable columns keeps none of their bookkeeping in its rows.
    if (varColumns_ == 0) {
        if (size < maskSize || fixedEnd > size - maskSize)
            damaged(where() + " is too short for its fixed values");
        return;
    }
    if (size < 2 + maskSize + 2)
        damaged(where() + " is too short for its " + number(columns) + " columns");
    const unsigned char* mask = row + size - maskSize;
    const unsigned varCount = le16(mask - 2);
    if (varCount > columns || size < 2 + maskSize + 2 + 2 * std::size_t(varCount) + 2)
        damaged(where() + " has " + number(varCount) + " variable columns, more than fit");
    const auto offsetAt = [&](unsigned i) {
        return std::size_t(le16(mask - 4 - 2 * std::size_t(i)));
    };
    const std::size_t trailer = maskSize + 2 + 2 * std::size_t(varCount) + 2;
    const std::size_t dataEnd = offsetAt(varCount);

    std::size_t previous = fixedEnd;
    for (unsigned i = 0; i <= varCount; ++i) {
        const std::size_t offset = offsetAt(i);
        if (offset < previous || offset > size - trailer)
            damaged(where() + " has its variable values out of order or outside the row");
        previous = offset;
    }
    if (fixedEnd > size - trailer || dataEnd > size - trailer)
        damaged(where() + " is too short for its fixed values");
    // With no column ever deleted there is no room for old fixed values: the variable values
    // begin right after the fixed ones, and a first offset beyond that hides a value's start.
    if (maxColumns_ == columns_.size() && offsetAt(0) != fixedEnd)
        damaged(where() + " has its variable values apart from its fixed ones");

    for (const ColumnShape& column : columns_) {
        if (column.fixed)
            continue;
        // A row lacks a variable column only when written before the column was added, and
        // then lacks its place in the row too.
        if (column.varIndex >= varCount) {
            if (column.slot < columns)
                damaged(where() + " has " + number(varCount) + " variable values, but column \"" +
                        column.name + "\" is the variable column " + number(column.varIndex));
            continue;
        }
        const std::size_t length = offsetAt(column.varIndex + 1) - offsetAt(column.varIndex);
        const auto what = [&] { return where() + ", column \"" + column.name + "\","; };
        // A row written before a column was added lacks it altogether, offset and all.
        if (column.slot >= columns)
            damaged(what() + " lies beyond the row's " + number(columns) + " columns");
        if (column.calculated)
            continue; // its own wrapping is checked when it is read
        if (column.type == MDB_TEXT && length > std::size_t(column.size))
            damaged(what() + " holds " + number(length) + " bytes, more than its width of " +
                    number(unsigned(column.size)));
        if (const std::optional<int> typeSize = fixedSize(column.type);
            typeSize && variableFixedValue(*typeSize, length) == VariableFixedValue::Wrong)
            damaged(what() + " holds " + number(length) + " bytes where its type takes " +
                    number(unsigned(*typeSize)));
        // Jet 4 text is UTF-16, two bytes a character, unless compressed (FF FE first).
        const unsigned char* value = row + offsetAt(column.varIndex);
        if (column.type == MDB_TEXT && length % 2 != 0 &&
            !(length >= 2 && value[0] == 0xff && value[1] == 0xfe))
            damaged(what() + " holds an odd number of bytes");
        if ((column.type == MDB_MEMO || column.type == MDB_OLE) && length > 0 &&
            length < MDB_MEMO_OVERHEAD)
            damaged(what() + " has a short long-value header");
        // Only an inline value (its flag in the header's fourth byte) has bytes after the
        // header; one kept elsewhere has the header alone.
        if ((column.type == MDB_MEMO || column.type == MDB_OLE) && length > MDB_MEMO_OVERHEAD &&
            !(value[3] & 0x80))
            damaged(what() + " holds " + number(length) +
                    " bytes, but its value is kept elsewhere");
    }
}

} // namespace archive::reader

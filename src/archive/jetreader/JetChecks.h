// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Consistency checks of a Jet file's structure. Jet keeps no checksums, so a damaged page can
// only be told by what does not fit together: libmdb takes most such bytes at their word and
// shows wrong rows instead. Each check raises ReadFailure naming what did not fit.

// glib first: mdbtools.h wraps its own glib include in extern "C".
#include <cstddef>
#include <cstdint>
#include <functional>
#include <glib.h>
#include <mdbtools.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace archive::reader {

inline std::uint16_t le16(const unsigned char* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}
inline std::uint32_t le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// Names what a message is about; called only when there is a message, since most rows have none.
using Describe = std::function<std::string()>;

// A row's offset in its page carries these flags above the offset itself.
inline constexpr unsigned kRowOffsetMask = 0x1fff;
inline constexpr unsigned kRowDeleted = 0x4000;

// The row offset table of a data or long-value page: every row inside the page, after the table,
// and each ending where the one before it starts, so that no two rows share bytes.
void checkRowTable(const unsigned char* page, std::size_t pageSize, std::size_t rowCountOffset,
                   std::uint32_t pageNumber);

// Where row `row` of a page lies, [first, second), after checkRowTable passed on the page.
std::pair<std::size_t, std::size_t> rowSpan(const unsigned char* page, std::size_t pageSize,
                                            std::size_t rowCountOffset, unsigned row);

// A table's definition: its first page and the pages it continues on, each after its 8-byte
// header, as one run of bytes.
using Definition = std::vector<unsigned char>;

// How a column's values are kept in its rows, as its definition says.
struct ColumnShape
{
    std::string name;
    int type;
    int size;        // recorded: bytes in the fixed area, a text's width in bytes
    bool fixed;      // kept in the fixed area
    int fixedOffset; // where in it
    unsigned varIndex;
    unsigned slot;   // its number: its bit in the null mask, its place in the row
    bool calculated; // its values are wrapped as a calculated column's are
    int fixedBytes;  // what it takes in the fixed area (a yes/no value takes none)
    int scale;       // a numeric value's digits after the point
};

// The bytes a value of a fixed-size type takes; nothing for the others.
std::optional<int> fixedSize(int type);

// A value of a fixed-size type kept among the variable ones has its type's size, or no bytes at
// all: that is no value, and reads as NULL. The row check and the read both go by this.
enum class VariableFixedValue { Whole, Empty, Wrong };
VariableFixedValue variableFixedValue(int typeSize, std::size_t length);

// A table's columns as the definition gives them, checked to fit together, and each row's
// layout checked against them.
class TableShape final
{
public:
    // `calculatedColumns`: the file's format has them (Access 2010 and later).
    TableShape(const std::string& table, MdbTableDef* def, const Definition& definition, bool jet3,
               bool calculatedColumns);

    // Jet 4 rows: the column count, the null mask, the variable-column offsets and each
    // value's size. `where` names the row in a message.
    void checkRow(const unsigned char* row, std::size_t size, const Describe& where) const;

    // The column of number `slot` (MdbColumn::col_num).
    const ColumnShape& column(unsigned slot) const;

private:
    [[noreturn]] void wrongColumn(const ColumnShape& column, const std::string& what) const;

    std::string table_;
    std::vector<ColumnShape> columns_;
    unsigned maxColumns_ = 0;
    unsigned varColumns_ = 0;
    bool jet3_;
};

} // namespace archive::reader

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The pieces of a Jet 4 file that the archive writer needs: page packing, the header page and
// table definitions. Only what our one-table archive uses; see docs/archive-sources.md.

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <vector>

namespace tools::jet {

inline constexpr int PageSize = 4096;
inline constexpr int DataPageHeader = 14;     // type, free space, owner, reserved, row count
inline constexpr int MaxRowsPerPage = 255;    // a row pointer keeps the row number in one byte
inline constexpr uint32_t MaxPage = 0xFFFFFF; // a row pointer keeps the page in three bytes

// Column types of the table definition.
enum class ColumnType : uint8_t { Int = 0x03, Long = 0x04, Text = 0x0A, Ole = 0x0B, Memo = 0x0C };

struct Column
{
    QString name;
    ColumnType type;
    uint16_t size = 0; // bytes: 2 or 4 for integers, twice the width for text, 0 for memo/OLE
};

// A table's columns in order, with the fixed-area offsets and variable indexes derived.
class TableLayout final
{
public:
    explicit TableLayout(std::vector<Column> columns);

    int columnCount() const { return int(columns_.size()); }
    int variableCount() const { return variableCount_; }
    int fixedSize() const { return fixedSize_; }
    bool isFixed(int column) const;
    int fixedOffset(int column) const { return fixedOffset_[column]; }
    int variableIndex(int column) const { return variableIndex_[column]; }
    const Column& column(int i) const { return columns_[i]; }

    // Bytes a row takes besides its variable data: column count, fixed area, end-of-data and
    // offset table, variable count, null mask.
    int rowOverhead() const;

private:
    std::vector<Column> columns_;
    std::vector<int> fixedOffset_, variableIndex_;
    int variableCount_ = 0, fixedSize_ = 0;
};

// Writes one row into `out` (exactly rowOverhead() + sum of variable sizes bytes).
// fixed: the fixed area (fixedSize() bytes); variable: one byte string per variable column in
// variable-index order; present: one flag per column (false = NULL).
void packRow(const TableLayout& layout, const char* fixed,
             const std::vector<QByteArrayView>& variable, const std::vector<bool>& present,
             char* out);

// Output file with page-sized writes gathered into large blocks. Written to a temporary file
// beside the target and renamed into place by commit(); dropped otherwise.
class PageSink final
{
public:
    explicit PageSink(const QString& path);
    void write(const char* page); // one whole page
    uint32_t pagesWritten() const { return pages_; }
    void commit();

private:
    void flush();
    [[noreturn]] void fail(const QString& what) const;

    QString path_;
    QSaveFile file_;
    QByteArray buffer_;
    uint32_t pages_ = 0;
};

// Fills data pages with rows in order, opening a new page when the next row does not fit.
// Row pointers (page << 8 | row) are known as soon as a row is placed, so a dry run with the
// same sizes gives the same pointers as the real one.
class PagePacker final
{
public:
    // owner: the table definition page, or 0 for long-value ("LVAL") pages.
    PagePacker(uint32_t firstPage, uint32_t owner, bool longValues, PageSink* sink);

    struct Slot
    {
        uint32_t pointer;
        char* bytes; // where the row goes; valid until the next add()
    };
    Slot add(int size);
    // The largest row that still fits on the current page (0 when no page is open).
    int room() const;
    // Writes the last page out; returns the number of pages used.
    uint32_t finish();

    static int largestRow() { return PageSize - DataPageHeader - 2; }

private:
    void startPage();
    void endPage();

    uint32_t firstPage_, page_, owner_;
    bool longValues_;
    PageSink* sink_;
    std::array<char, PageSize> buf_{};
    int rows_ = 0, rowsStart_ = PageSize;
    bool open_ = false;
};

// Page 0 of a Jet 4 file (not encrypted, no password, code page 1252, general sort order).
std::array<char, PageSize> headerPage();

// A table definition page. usageMap and freeMap are row pointers.
std::array<char, PageSize> tableDefinitionPage(const TableLayout& layout, uint32_t rowCount,
                                               bool systemTable, uint32_t usageMap,
                                               uint32_t freeMap);

// A usage map row of type 0: the listed pages, which must lie within 8 × (size - 5) pages of
// the first one.
QByteArray usageMapRow(uint32_t firstPage, uint32_t pageCount);

void put16(char* p, uint16_t v);
void put32(char* p, uint32_t v);

// UTF-16LE bytes of a text, written to `out` (2 bytes per code unit).
void putUtf16(char* out, QStringView text);

} // namespace tools::jet

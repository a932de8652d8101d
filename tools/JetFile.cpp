// SPDX-License-Identifier: GPL-3.0-or-later

#include "JetFile.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tools::jet {

void put16(char* p, uint16_t v)
{
    // Always little-endian, whatever the host byte order.
    qToLittleEndian(v, p);
}

void put32(char* p, uint32_t v)
{
    qToLittleEndian(v, p);
}

void putUtf16(char* out, QStringView text)
{
    // Writes exactly 2 × size bytes, with no length or terminator.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        std::memcpy(out, text.utf16(), size_t(text.size()) * 2);
    } else {
        for (qsizetype i = 0; i < text.size(); ++i)
            put16(out + 2 * i, text[i].unicode());
    }
}

// ---------------------------------------------------------------------------------------------

TableLayout::TableLayout(std::vector<Column> columns) : columns_(std::move(columns))
{
    // Int and Long columns are fixed: each gets the running offset in the fixed area. Every other
    // column gets a running variable index. Example for MSysObjects: offsets 0, 4, 8 and 10,
    // fixedSize 14, Name index 0 and LvProp index 1.
    for (const Column& c : columns_) {
        const bool fixed = c.type == ColumnType::Int || c.type == ColumnType::Long;
        fixedOffset_.push_back(fixed ? fixedSize_ : 0);
        variableIndex_.push_back(fixed ? 0 : variableCount_);
        if (fixed)
            fixedSize_ += c.size;
        else
            ++variableCount_;
    }
}

bool TableLayout::isFixed(int column) const
{
    const ColumnType t = columns_[column].type;
    return t == ColumnType::Int || t == ColumnType::Long;
}

int TableLayout::rowOverhead() const
{
    // Example for MSysObjects: 2 + 14 + 2 + 2×2 + 2 + (6+7)/8 = 25 bytes.
    return 2 + fixedSize_ + 2 + 2 * variableCount_ + 2 + (columnCount() + 7) / 8;
}

void packRow(const TableLayout& layout, const char* fixed,
             const std::vector<QByteArrayView>& variable, const std::vector<bool>& present,
             char* out)
{
    int pos = 0;
    put16(out, uint16_t(layout.columnCount()));
    pos += 2;
    std::memcpy(out + pos, fixed, size_t(layout.fixedSize()));
    pos += layout.fixedSize();

    // Variable data follows the fixed area in the given order; each start is an offset from the
    // row's beginning.
    std::vector<uint16_t> starts;
    starts.reserve(variable.size());
    for (QByteArrayView v : variable) {
        starts.push_back(uint16_t(pos));
        // An empty view (NULL or empty text) adds no bytes, so its start equals the next value's
        // start.
        if (!v.isEmpty())
            std::memcpy(out + pos, v.data(), size_t(v.size()));
        pos += int(v.size());
    }
    // End of data, then the variable columns' starts from the last to the first.
    put16(out + pos, uint16_t(pos));
    pos += 2;
    for (auto it = starts.rbegin(); it != starts.rend(); ++it, pos += 2)
        put16(out + pos, *it);
    put16(out + pos, uint16_t(variable.size()));
    pos += 2;

    // Null mask: a set bit means the value is present.
    const int maskBytes = (layout.columnCount() + 7) / 8;
    std::memset(out + pos, 0, size_t(maskBytes));
    for (int c = 0; c < layout.columnCount(); ++c)
        if (present[c])
            out[pos + c / 8] = char(out[pos + c / 8] | (1 << (c % 8)));
}

// ---------------------------------------------------------------------------------------------

PageSink::PageSink(const QString& path) : path_(path), file_(path)
{
    // With the fallback off, QSaveFile only ever writes a temporary file, so the target is not
    // touched until commit().
    file_.setDirectWriteFallback(false);
    if (!file_.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot create the file"));
    buffer_.reserve(1 << 20);
}

void PageSink::write(const char* page)
{
    buffer_.append(page, PageSize);
    ++pages_;
    // Gathers 256 pages (1 MiB) per file write.
    if (buffer_.size() >= (1 << 20))
        flush();
}

void PageSink::flush()
{
    if (file_.write(buffer_) != buffer_.size())
        fail(QStringLiteral("cannot write"));
    buffer_.clear();
}

void PageSink::commit()
{
    flush();
    // commit() renames the temporary file over the path; if this object is destroyed without it,
    // the temporary file is discarded.
    if (!file_.commit())
        fail(QStringLiteral("cannot write"));
}

void PageSink::fail(const QString& what) const
{
    throw std::runtime_error(
        QStringLiteral("%1: %2 (%3)").arg(path_, what, file_.errorString()).toStdString());
}

// ---------------------------------------------------------------------------------------------

PagePacker::PagePacker(uint32_t firstPage, uint32_t owner, bool longValues, PageSink* sink)
    : firstPage_(firstPage), page_(firstPage), owner_(owner), longValues_(longValues), sink_(sink)
{
}

void PagePacker::startPage()
{
    // The owner (or the "LVAL" tag) goes at byte 4. Free space at byte 2 and the row count at byte
    // 12 are filled in by endPage.
    buf_.fill(0);
    buf_[0] = 0x01;
    buf_[1] = 0x01;
    if (longValues_)
        std::memcpy(buf_.data() + 4, "LVAL", 4);
    else
        put32(buf_.data() + 4, owner_);
    rows_ = 0;
    // Rows are placed from the page's end downward, while the 2-byte row offset table grows upward
    // from DataPageHeader.
    rowsStart_ = PageSize;
    open_ = true;
    // Checked as each page opens, because a row pointer keeps only 24 bits for the page.
    if (page_ > MaxPage)
        throw std::runtime_error("the archive would exceed the largest Jet file (64 GB)");
}

void PagePacker::endPage()
{
    // Free space is the gap between the offset table and the lowest row. Example: one 4076-byte
    // row leaves 4096 - 4076 - 14 - 2 = 4.
    put16(buf_.data() + 2, uint16_t(rowsStart_ - DataPageHeader - 2 * rows_));
    put16(buf_.data() + 12, uint16_t(rows_));
    if (sink_)
        sink_->write(buf_.data());
    ++page_;
    open_ = false;
}

PagePacker::Slot PagePacker::add(int size)
{
    if (size > largestRow())
        throw std::logic_error("row larger than a page");
    // Example: with rowsStart_ 100 and 3 rows, a 78-byte row fits (22 is not below 14 + 8), but a
    // 79-byte row opens a new page.
    if (open_ && (rows_ == MaxRowsPerPage || rowsStart_ - size < DataPageHeader + 2 * (rows_ + 1)))
        endPage();
    if (!open_)
        startPage();
    rowsStart_ -= size;
    put16(buf_.data() + DataPageHeader + 2 * rows_, uint16_t(rowsStart_));
    // Example: row 3 of page 5 gets pointer 0x503.
    const Slot slot{(page_ << 8) | uint32_t(rows_), buf_.data() + rowsStart_};
    ++rows_;
    return slot;
}

int PagePacker::room() const
{
    if (!open_ || rows_ == MaxRowsPerPage)
        return 0;
    // Reserves the 2-byte offset entry the next row would need, matching add()'s fit test.
    return std::max(0, rowsStart_ - DataPageHeader - 2 * (rows_ + 1));
}

uint32_t PagePacker::finish()
{
    if (open_)
        endPage();
    // Counts every page started, including the last one written here; 0 when nothing was added.
    return page_ - firstPage_;
}

// ---------------------------------------------------------------------------------------------

namespace {

// The header's masked area: RC4 key stream under a fixed key.
void rc4Mask(char* data, int size)
{
    const uint8_t key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    uint8_t s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = uint8_t(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % 4]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    // Each byte is XORed with the next key-stream byte, so applying the same call twice restores
    // the data.
    for (int n = 0, i = 0, j = 0; n < size; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[n] = char(uint8_t(data[n]) ^ s[(s[i] + s[j]) & 0xFF]);
    }
}

} // namespace

std::array<char, PageSize> headerPage()
{
    std::array<char, PageSize> p{};
    p[0x00] = 0x00;
    p[0x01] = 0x01;
    std::memcpy(p.data() + 0x04, "Standard Jet DB", 16); // with its NUL
    p[0x14] = 0x01;                                      // Jet 4
    put16(p.data() + 0x3C, 1252);                        // code page
    put32(p.data() + 0x3E, 0);                           // database key: 0 = pages not encrypted
    put32(p.data() + 0x6E, 0x0409);                      // general sort order
    // Runs after the fields at 0x3C to 0x71 are written, since the masked range 0x18 to 0x97
    // covers them and they must be stored masked.
    rc4Mask(p.data() + 0x18, 128);
    return p;
}

std::array<char, PageSize> tableDefinitionPage(const TableLayout& layout, uint32_t rowCount,
                                               bool systemTable, uint32_t usageMap,
                                               uint32_t freeMap)
{
    std::array<char, PageSize> p{};
    char* b = p.data();
    b[0] = 0x02;
    b[1] = 0x01;
    put32(b + 4, 0); // no continuation page
    put32(b + 16, rowCount);
    b[40] = systemTable ? 0x53 : 0x4E;
    put16(b + 41, uint16_t(layout.columnCount()));
    put16(b + 43, uint16_t(layout.variableCount()));
    put16(b + 45, uint16_t(layout.columnCount()));
    put32(b + 47, 0); // no indexes
    put32(b + 51, 0);
    put32(b + 55, usageMap);
    put32(b + 59, freeMap);

    // Column descriptors take 25 bytes each from offset 63, followed by the names, each a 2-byte
    // byte length plus UTF-16 text, and a 0xFFFF terminator.
    int pos = 63;
    for (int i = 0; i < layout.columnCount(); ++i, pos += 25) {
        const Column& c = layout.column(i);
        const bool fixed = layout.isFixed(i);
        char* d = b + pos;
        d[0] = char(c.type);
        put16(d + 5, uint16_t(i));
        put16(d + 7, uint16_t(layout.variableIndex(i)));
        put16(d + 9, uint16_t(i));
        if (c.type == ColumnType::Text || c.type == ColumnType::Memo)
            put16(d + 11, 0x0409);
        d[15] = fixed ? 0x03 : 0x02;
        // Variable columns get fixed offset 0.
        put16(d + 21, uint16_t(layout.fixedOffset(i)));
        put16(d + 23, c.size);
    }
    for (int i = 0; i < layout.columnCount(); ++i) {
        const QString& name = layout.column(i).name;
        put16(b + pos, uint16_t(name.size() * 2));
        putUtf16(b + pos + 2, name);
        pos += 2 + int(name.size()) * 2;
    }
    put16(b + pos, 0xFFFF);
    pos += 2;
    put16(b + 2, uint16_t(PageSize - pos)); // free space
    // The definition length counts from byte 8; free space is what is left of the 4096-byte page.
    put32(b + 8, uint32_t(pos - 8));        // definition length
    return p;
}

QByteArray usageMapRow(uint32_t firstPage, uint32_t pageCount)
{
    QByteArray row(5 + int((pageCount + 7) / 8), '\0');
    row[0] = 0x00; // map type 0: inline bitmap
    put32(row.data() + 1, firstPage);
    // Bit i marks page firstPage + i. Example: firstPage 5 with 10 pages gives 5 + 2 bytes with
    // bitmap 0xFF, 0x03; 0 pages gives a bare 5-byte row.
    for (uint32_t i = 0; i < pageCount; ++i)
        row[5 + int(i / 8)] = char(row[5 + int(i / 8)] | (1 << (i % 8)));
    return row;
}

} // namespace tools::jet

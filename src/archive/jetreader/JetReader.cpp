// SPDX-License-Identifier: GPL-3.0-or-later

#include "JetReader.h"

#include "JetChecks.h"
#include "JetText.h"
#include "JetValues.h"
#include "PageCipher.h"
#include "ReadFailure.h"
#include "archive/stream/StreamWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>
#include <vector>

namespace archive::reader {
namespace {

ColumnKind kindOf(int type)
{
    switch (type) {
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_COMPLEX:
        return IntegerColumn;
    case MDB_FLOAT:
    case MDB_DOUBLE:
        return RealColumn;
    // Exact to the last digit, which a double is not: as their decimal text.
    case MDB_MONEY:
    case MDB_NUMERIC:
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_DATETIME:
    case MDB_REPID:
        return TextColumn;
    default:
        return BlobColumn;
    }
}

struct HandleCloser
{
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct TableFreer
{
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
using Table = std::unique_ptr<MdbTableDef, TableFreer>;

class FileDescriptor final
{
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// What the whole file may give: each long-value row belongs to one value, so a row reached a
// second time (by another value, or by its own chain) is damage; and the text and blob bytes
// written stay within the file's budget. Many rows pointing at one long chain would otherwise
// decode it again and again.
class LoadBudget final
{
public:
    explicit LoadBudget(std::uint64_t fileSize)
        : valueBytesLeft_(valueBudget(fileSize)), cellsLeft_(cellBudget(fileSize))
    {
    }

    void claimLongValueRow(std::uint32_t pointer, const Describe& where)
    {
        if (!claimed_.insert(pointer).second)
            damaged(where() + " reaches long-value row " + std::to_string(pointer & 0xff) +
                    " of page " + std::to_string(pointer >> 8) + ", which another value or " +
                    "its own chain reached before");
    }
    void spendValue(std::size_t bytes)
    {
        if (bytes > valueBytesLeft_)
            damaged("its values decode to more than three times the file's size");
        valueBytesLeft_ -= bytes;
    }
    void spendCells(std::size_t cells)
    {
        if (cells > cellsLeft_)
            damaged("it holds more values than its size allows");
        cellsLeft_ -= cells;
    }

private:
    std::unordered_set<std::uint32_t> claimed_;
    std::uint64_t valueBytesLeft_;
    std::uint64_t cellsLeft_;
};

// Reads pages straight from the file, apart from libmdb's buffers (which cost three system
// calls a page). Pages read one after another, as a long value's are, come in runs of up to
// kMostAhead pages a read; a page far from the last costs one page. The pointer a read gives
// stays good until the next read. An encoded file's pages are decoded as they are read, with the
// key libmdb took from the header (and decodes its own reads with), so both see the same bytes.
class PageFile final
{
public:
    PageFile(int fd, std::size_t pageSize, std::uint64_t fileSize, std::uint32_t key)
        : fd_(fd), pageSize_(pageSize), pages_(fileSize / pageSize), key_(key),
          window_(pageSize * kMostAhead)
    {
    }
    std::size_t pageSize() const { return pageSize_; }
    std::uint64_t pageCount() const { return pages_; }
    const unsigned char* read(std::uint32_t number)
    {
        if (number >= pages_)
            damaged("page " + std::to_string(number) + " lies beyond the end of the file");
        if (number < first_ || number >= first_ + held_) {
            // Just past the pages held: reading on through the file, so read further. Pages
            // far apart, as the first pages of long values are, are read one by one.
            const std::uint32_t end = first_ + held_;
            const bool onward = held_ > 0 && number >= end && number - end < kNear;
            ahead_ = onward ? std::min(ahead_ * 2, kMostAhead) : 1;
            fill(number, std::uint32_t(std::min<std::uint64_t>(ahead_, pages_ - number)));
        }
        return window_.data() + std::size_t(number - first_) * pageSize_;
    }

    // A table's definition: its first page, then each page it continues on after the first
    // eight bytes. A chain that loops or runs on past what a definition can take is damage.
    Definition definition(std::uint32_t first, const std::string& table)
    {
        constexpr int kMostPages = 64;
        Definition bytes;
        std::uint32_t page = first;
        for (int n = 0; page != 0; ++n) {
            if (n == kMostPages)
                damaged("the definition of table \"" + table + "\" runs on for more than " +
                        std::to_string(kMostPages) + " pages");
            const unsigned char* p = read(page);
            if (p[0] != 0x02)
                damaged("the definition of table \"" + table + "\" goes on at page " +
                        std::to_string(page) + ", which holds no definition");
            bytes.insert(bytes.end(), p + (n == 0 ? 0 : 8), p + pageSize_);
            page = le32(p + 4);
        }
        return bytes;
    }

private:
    static constexpr std::uint32_t kMostAhead = 64;
    // Copying a few pages more costs less than another system call.
    static constexpr std::uint32_t kNear = 8;

    void fill(std::uint32_t number, std::uint32_t count)
    {
        held_ = 0;
        const std::size_t bytes = std::size_t(count) * pageSize_;
        const ssize_t n = ::pread(fd_, window_.data(), bytes, off_t(number) * off_t(pageSize_));
        if (n != ssize_t(bytes))
            throw ReadFailure(ExitUnreadable,
                              "page " + std::to_string(number) + " cannot be read: " +
                                  (n < 0 ? std::strerror(errno) : "the file grew shorter"));
        for (std::uint32_t i = 0; i < count; ++i)
            codePage(key_, number + i, window_.data() + std::size_t(i) * pageSize_, pageSize_);
        first_ = number;
        held_ = count;
    }

    int fd_;
    std::size_t pageSize_;
    std::uint64_t pages_;
    std::uint32_t key_;
    std::vector<unsigned char> window_;
    std::uint32_t first_ = 0;
    std::uint32_t held_ = 0;
    std::uint32_t ahead_ = 1;
};

// libmdb takes a table's page maps (which pages hold its rows, which have room) at their word
// and crashes on a short or misplaced one; checked here before it reads the table.
void checkPageMaps(PageFile& pages, const MdbFormatConstants& format, std::uint32_t definitionPage,
                   const std::string& table)
{
    const unsigned char* definition = pages.read(definitionPage);
    if (definition[0] != 0x02)
        return; // libmdb refuses it itself
    const std::uint32_t pointers[2] = {le32(definition + format.tab_usage_map_offset),
                                       le32(definition + format.tab_free_map_offset)};
    const std::size_t rowCountOffset = format.row_count_offset;
    for (const std::uint32_t pointer : pointers) {
        const std::string where = "the page map of table \"" + table + "\" (page " +
                                  std::to_string(pointer >> 8) + ", row " +
                                  std::to_string(pointer & 0xff) + ")";
        const unsigned char* page = pages.read(pointer >> 8);
        if (page[0] != 0x01)
            damaged(where + " is not on a data page");
        checkRowTable(page, pages.pageSize(), rowCountOffset, pointer >> 8);
        if ((pointer & 0xff) >= le16(page + rowCountOffset))
            damaged(where + " is missing");
        const auto [start, end] = rowSpan(page, pages.pageSize(), rowCountOffset, pointer & 0xff);
        const std::size_t size = end - start;
        const unsigned char* map = page + start;
        if (size < 5 || map[0] > 1)
            damaged(where + " is unreadable");
        if (map[0] == 1) {
            // A list of pages, each a bitmap of its own.
            std::vector<std::uint32_t> listed;
            for (std::size_t at = 1; at + 4 <= size; at += 4)
                if (const std::uint32_t p = le32(map + at); p != 0)
                    listed.push_back(p);
            for (const std::uint32_t p : listed)
                if (pages.read(p)[0] != 0x05)
                    damaged(where + " lists page " + std::to_string(p) + ", which is no map");
        }
    }
}

// The row mdb_fetch_row just read, checked to fit its page and its table; `where` names it with
// its page and place. The page's whole row table is checked when a new page begins.
std::pair<int, std::size_t> locateRow(MdbHandle* mdb, MdbTableDef* table, const TableShape& shape,
                                      std::uint32_t& checkedPage, const Describe& where)
{
    const std::uint32_t page = table->cur_phys_pg;
    const int slot = int(table->cur_row) - 1;
    if (page != checkedPage) {
        checkRowTable(mdb->pg_buf, mdb->fmt->pg_size, mdb->fmt->row_count_offset, page);
        checkedPage = page;
    }
    int start = 0;
    size_t size = 0;
    if (mdb_find_row(mdb, slot, &start, &size) != 0)
        damaged(where() + " cannot be located");
    start &= kRowOffsetMask;
    shape.checkRow(mdb->pg_buf + start, size, where);
    return {start, size};
}

// A long value left for later: where its chain starts and where it lies, for messages.
struct Later
{
    std::uint32_t word;
    std::uint32_t pointer;
    std::uint32_t page;
    int slot;
    std::uint64_t row;
    std::uint32_t table;
    std::uint16_t column;
    bool text;
};

class TableReader final
{
public:
    TableReader(MdbHandle* mdb, StreamWriter& out, PageFile& pages, std::uint64_t fileSize)
        : mdb_(mdb), out_(out), pages_(pages), budget_(fileSize), fileSize_(fileSize),
          jet3_(mdb->f->jet_version == MDB_VER_JET3)
    {
        if (jet3_)
            codePage_.emplace(mdb->f->code_page);
    }

    // After every table: the long values left for later, in the order their cells came, each
    // chain read and checked now.
    void writeLaterValues()
    {
        out_.beginLaterValues(later_.size());
        for (const Later& value : later_) {
            name_ = tableNames_[value.table];
            columnName_ = columnNames_[value.table][value.column];
            rowNumber_ = value.row;
            page_ = value.page;
            slot_ = value.slot;
            chain(value.word, value.pointer, &raw_);
            out_.laterValue();
            if (value.text)
                textValue(reinterpret_cast<const unsigned char*>(raw_.data()), raw_.size());
            else
                blob(raw_.data(), raw_.size());
            out_.endRecord();
        }
        later_.clear();
        later_.shrink_to_fit();
    }

    // Streams one table; returns its row count, or nothing when it was left out for damage. A
    // table to be read `whole` is never left out: its damage ends the reading; and only its
    // long values may be sent later.
    std::optional<std::uint64_t> read(MdbCatalogEntry* entry, bool whole)
    {
        const std::string name = entry->object_name;
        if (name.empty())
            damaged("a table has no name");
        whole_ = whole;
        inRow_ = false;
        const std::size_t tables = tableNames_.size();
        try {
            return readTable(entry, name);
        } catch (const ReadFailure& e) {
            if (whole || e.code() != ExitDamaged)
                throw;
            if (inRow_)
                out_.dropRow();
            tableNames_.resize(tables);
            columnNames_.resize(tables);
            out_.leftOut(name, e.what());
            return std::nullopt;
        }
    }

private:
    std::uint64_t readTable(MdbCatalogEntry* entry, const std::string& name)
    {
        name_ = name;
        const Definition definition = pages_.definition(std::uint32_t(entry->table_pg), name);
        checkPageMaps(pages_, *mdb_->fmt, std::uint32_t(entry->table_pg), name);
        Table table(mdb_read_table(entry));
        if (!table)
            damaged("the definition of table \"" + name + "\" cannot be read");
        if (!mdb_read_columns(table.get()) || table->num_cols == 0 || table->num_cols > 4096)
            damaged("the columns of table \"" + name + "\" cannot be read");
        const TableShape shape(name, table.get(), definition, jet3_,
                               mdb_->f->jet_version >= MDB_VER_ACCDB_2010);

        out_.beginTable(name, static_cast<std::uint16_t>(table->num_cols));
        tableNames_.push_back(name);
        columnNames_.emplace_back();
        std::vector<const ColumnShape*> shapes;
        for (unsigned i = 0; i < table->num_cols; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            if (col->name[0] == '\0')
                damaged("a column of table \"" + name + "\" has no name");
            const ColumnShape& column = shape.column(unsigned(col->col_num));
            out_.column(column.calculated && col->col_type == MDB_BOOL ? IntegerColumn
                                                                       : kindOf(col->col_type),
                        col->name);
            columnNames_.back().push_back(col->name);
            shapes.push_back(&column);
        }

        std::vector<MdbField> fields(table->num_cols);
        std::uint64_t rows = 0;
        checkedPage_ = 0;
        mdb_rewind_table(table.get());
        while (mdb_fetch_row(table.get())) {
            ++rows;
            writeRow(table.get(), shape, shapes, fields, rows);
        }
        // libmdb skips rows it cannot read without a word; the count in the table's
        // definition is how we notice a table that came back short.
        if (rows != table->num_rows)
            damaged("table \"" + name + "\" holds " + std::to_string(table->num_rows) +
                    " rows, but " + std::to_string(rows) + " could be read");
        out_.endTable(rows);
        return rows;
    }

    void writeRow(MdbTableDef* table, const TableShape& shape,
                  const std::vector<const ColumnShape*>& shapes, std::vector<MdbField>& fields,
                  std::uint64_t number)
    {
        // mdb_fetch_row leaves the row's page in pg_buf and cur_row one past it; cracking the
        // row again gives each value's place and its null bit (libmdb's bound buffers cannot
        // tell NULL from the empty text and cut long texts at the bind size).
        rowNumber_ = number;
        page_ = table->cur_phys_pg;
        slot_ = int(table->cur_row) - 1;
        const auto [start, size] =
            locateRow(mdb_, table, shape, checkedPage_, [this] { return row(); });
        if (mdb_crack_row(table, start, size, fields.data()) < 0)
            damaged(row() + " cannot be read");

        budget_.spendCells(table->num_cols);
        out_.beginRow();
        inRow_ = true;
        for (unsigned i = 0; i < table->num_cols; ++i) {
            const MdbField& field = fields[i];
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, field.colnum));
            columnName_ = col->name;
            column_ = std::uint16_t(field.colnum);
            writeCell(col, field, *shapes[std::size_t(field.colnum)]);
        }
        inRow_ = false;
        out_.endRecord();
    }

    std::string row() const
    {
        return "row " + std::to_string(rowNumber_) + " of table \"" + name_ + "\" (page " +
               std::to_string(page_) + ", row " + std::to_string(slot_) + ")";
    }
    std::string column() const { return row() + ", column \"" + columnName_ + "\""; }

    // The value's first `bytes` bytes in the row's page, checked to lie within it.
    const unsigned char* fixed(const MdbField& field, int bytes)
    {
        if (bytes < 0 || field.start < 0 || field.start + bytes > int(mdb_->fmt->pg_size) ||
            field.siz < bytes)
            damaged(column() + " lies outside its page");
        return mdb_->pg_buf + field.start;
    }

    void writeCell(MdbColumn* col, const MdbField& field, const ColumnShape& shape)
    {
        const int type = col->col_type;
        if (type == MDB_BOOL && !shape.calculated) {
            // A yes/no value is stored in the null bit itself.
            out_.integerCell(field.is_null ? 0 : 1);
            return;
        }
        if (field.is_null) {
            out_.nullCell();
            return;
        }
        if (shape.calculated) {
            calculatedCell(col, field, shape);
            return;
        }
        if (const std::optional<int> size = fixedSize(type)) {
            if (!shape.fixed &&
                variableFixedValue(*size, std::size_t(field.siz)) == VariableFixedValue::Empty)
                out_.nullCell();
            else
                typedValue(col, shape, fixed(field, *size));
            return;
        }
        switch (type) {
        case MDB_TEXT:
            textValue(fixed(field, field.siz), std::size_t(field.siz));
            return;
        case MDB_MEMO:
        case MDB_OLE:
            if (whole_ && sendLater(field, type == MDB_MEMO))
                return;
            longValue(field, raw_);
            if (type == MDB_MEMO)
                textValue(reinterpret_cast<const unsigned char*>(raw_.data()), raw_.size());
            else
                blob(raw_.data(), raw_.size());
            return;
        default:
            // Binary values, and kinds no reader here decodes (complex columns of later
            // versions, types Access has not documented): their stored bytes.
            blob(reinterpret_cast<const char*>(fixed(field, field.siz)), std::size_t(field.siz));
            return;
        }
    }

    // A value of a fixed-size type from its bytes, which hold at least that size.
    void typedValue(const MdbColumn* col, const ColumnShape& shape, const unsigned char* p)
    {
        switch (col->col_type) {
        case MDB_BYTE:
            integer(*p);
            return;
        case MDB_INT:
            integer(std::int16_t(le16(p)));
            return;
        case MDB_LONGINT:
        case MDB_COMPLEX: // the key of its values in a table of their own
            integer(std::int32_t(le32(p)));
            return;
        case kBigIntType:
            integer(std::int64_t(std::uint64_t(le32(p)) | std::uint64_t(le32(p + 4)) << 32));
            return;
        case MDB_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            real(shortestSingle(f));
            return;
        }
        case MDB_DOUBLE:
            real(doubleAt(p));
            return;
        case MDB_MONEY: {
            std::int64_t tenThousandths;
            std::memcpy(&tenThousandths, p, 8);
            text(currencyText(tenThousandths));
            return;
        }
        case MDB_NUMERIC:
            text(numericText(p, shape.scale));
            return;
        case MDB_DATETIME:
            text(dateTimeText(doubleAt(p)));
            return;
        case MDB_REPID:
            text(guidText(p));
            return;
        case kExtendedDateTimeType: {
            const auto shown = extendedDateTimeText(
                std::string_view(reinterpret_cast<const char*>(p), kExtendedDateTimeBytes));
            if (!shown)
                damaged(column() + " holds no date and time");
            text(*shown);
            return;
        }
        default:
            damaged(column() + " has a type of no fixed size");
        }
    }

    static double doubleAt(const unsigned char* p)
    {
        double d;
        std::memcpy(&d, p, 8);
        return d;
    }

    // A calculated column keeps the value it was last given, wrapped; decoded as its type.
    void calculatedCell(const MdbColumn* col, const MdbField& field, const ColumnShape& shape)
    {
        const int type = col->col_type;
        std::string_view stored;
        if (type == MDB_MEMO || type == MDB_OLE) {
            longValue(field, raw_);
            stored = raw_;
        } else {
            stored = std::string_view(reinterpret_cast<const char*>(fixed(field, field.siz)),
                                      std::size_t(field.siz));
        }
        const std::optional<std::string_view> value = calculatedValue(stored);
        if (!value)
            damaged(column() + " holds no calculated value");
        const auto* bytes = reinterpret_cast<const unsigned char*>(value->data());
        const std::optional<int> size = fixedSize(type);
        if (type == MDB_BOOL)
            integer(!value->empty() && bytes[0] != 0 ? 1 : 0);
        else if (size && value->size() == std::size_t(*size))
            typedValue(col, shape, bytes);
        else if (type == MDB_TEXT || type == MDB_MEMO)
            textValue(bytes, value->size());
        else
            blob(value->data(), value->size());
    }

    void integer(std::int64_t v) { out_.integerCell(v); }
    void real(double v) { out_.realCell(v); }
    void text(const char* data, std::size_t size)
    {
        budget_.spendValue(size);
        out_.textCell(data, size);
    }
    void blob(const char* data, std::size_t size)
    {
        budget_.spendValue(size);
        out_.blobCell(data, size);
    }

    void text(const std::string& value) { text(value.data(), value.size()); }

    void textValue(const unsigned char* data, std::size_t size)
    {
        converted_.clear();
        if (jet3_)
            codePage_->append(std::string_view(reinterpret_cast<const char*>(data), size),
                              converted_);
        else
            appendJet4Text(data, size, converted_);
        text(converted_.data(), converted_.size());
    }

    // Collects the stored bytes of a memo or OLE value: inline, in one long-value row, or in a
    // chain of them. libmdb's own reader loops on a chain that points back to itself and
    // quietly shortens or pads values whose parts do not add up; here all of that is damage.
    void longValue(const MdbField& field, std::string& raw)
    {
        raw.clear();
        if (field.siz == 0)
            return;
        if (field.siz < MDB_MEMO_OVERHEAD)
            damaged(column() + " has a short long-value header");
        unsigned char header[MDB_MEMO_OVERHEAD];
        std::memcpy(header, fixed(field, MDB_MEMO_OVERHEAD), MDB_MEMO_OVERHEAD);
        const std::uint32_t word = le32(header);
        const std::uint64_t length = word & 0x3fffffffu;
        const std::uint32_t pointer = le32(header + 4);

        if (word & 0x80000000u) {
            const std::size_t stored = std::size_t(field.siz) - MDB_MEMO_OVERHEAD;
            if (length != stored)
                damaged(column() + " records " + std::to_string(length) + " bytes but holds " +
                        std::to_string(stored));
            const unsigned char* data = fixed(field, field.siz) + MDB_MEMO_OVERHEAD;
            raw.assign(reinterpret_cast<const char*>(data), stored);
            return;
        }
        chain(word, pointer, &raw);
    }

    // A value kept in long-value rows and long enough to be worth it is read after every
    // table's rows, with its whole chain: only its header is checked now. The rows phase, which
    // the window waits for, then reads no page of texts (their first pages alone were a page
    // for every article). Answers whether the value was left for later.
    bool sendLater(const MdbField& field, bool text)
    {
        if (field.siz < MDB_MEMO_OVERHEAD)
            return false;
        const unsigned char* header = fixed(field, MDB_MEMO_OVERHEAD);
        const std::uint32_t word = le32(header);
        if ((word & 0x80000000u) || (word & 0x3fffffffu) < kLaterValueBytes)
            return false;
        checkedLength(word);
        later_.push_back({word, le32(header + 4), page_, slot_, rowNumber_,
                          std::uint32_t(tableNames_.size() - 1), column_, text});
        out_.laterCell();
        return true;
    }

    std::uint64_t checkedLength(std::uint32_t word)
    {
        const std::uint64_t length = word & 0x3fffffffu;
        if (length > fileSize_ || length > kMaxValueBytes)
            damaged(column() + " claims " + std::to_string(length) + " bytes");
        return length;
    }

    // Follows a value's long-value rows (one, or a chain), each checked and claimed for this
    // value only; collects the value into `raw` unless it is null.
    void chain(std::uint32_t word, std::uint32_t pointer, std::string* raw)
    {
        const std::uint64_t length = checkedLength(word);
        if (raw) {
            raw->clear();
            raw->reserve(length);
        }
        if (word & 0x40000000u) {
            const auto [data, size] = longValueRow(pointer);
            if (size != length)
                damaged(column() + " records " + std::to_string(length) +
                        " bytes, but its long-value row holds " + std::to_string(size));
            if (raw)
                raw->assign(reinterpret_cast<const char*>(data), length);
            return;
        }
        std::uint64_t collected = 0;
        while (pointer != 0) {
            const auto [data, size] = longValueRow(pointer);
            // Every link carries a part of the value; an empty one only lengthens the chain.
            if (size <= 4 || collected + (size - 4) > length)
                damaged(column() + ": its long-value chain does not add up to the " +
                        std::to_string(length) + " bytes recorded");
            if (raw)
                raw->append(reinterpret_cast<const char*>(data) + 4, size - 4);
            collected += size - 4;
            pointer = le32(data);
        }
        if (collected != length)
            damaged(column() + ": its long-value chain ends after " + std::to_string(collected) +
                    " of the " + std::to_string(length) + " bytes recorded");
    }

    struct Span
    {
        const unsigned char* data;
        std::size_t size;
    };

    Span longValueRow(std::uint32_t pointer)
    {
        budget_.claimLongValueRow(pointer, [this] { return column(); });
        const std::uint32_t page = pointer >> 8;
        const unsigned row = pointer & 0xff;
        const auto where = [&] {
            return column() + " points at row " + std::to_string(row) + " of page " +
                   std::to_string(page);
        };
        if (page >= pages_.pageCount())
            damaged(where() + ", which is missing");
        const unsigned char* data = pages_.read(page);
        const std::size_t pageSize = pages_.pageSize();
        const std::size_t rowCountOffset = mdb_->fmt->row_count_offset;
        if (data[0] != 0x01 || std::memcmp(data + 4, "LVAL", 4) != 0)
            damaged(where() + ", which is not a long-value page");
        checkRowTable(data, pageSize, rowCountOffset, page);
        if (row >= le16(data + rowCountOffset) ||
            (le16(data + rowCountOffset + 2 + 2 * row) & kRowDeleted))
            damaged(where() + ", which is missing");
        const auto [start, end] = rowSpan(data, pageSize, rowCountOffset, row);
        return {data + start, end - start};
    }

    MdbHandle* mdb_;
    StreamWriter& out_;
    PageFile& pages_;
    LoadBudget budget_;
    std::uint64_t fileSize_;
    bool jet3_;
    std::optional<CodePageText> codePage_; // a Jet 3 file's text
    bool whole_ = false;
    bool inRow_ = false;
    std::uint32_t checkedPage_ = 0;
    std::string name_;
    std::uint64_t rowNumber_ = 0;
    std::uint32_t page_ = 0;
    int slot_ = 0;
    std::uint16_t column_ = 0;
    std::string columnName_;
    std::vector<Later> later_;
    std::vector<std::string> tableNames_;
    std::vector<std::vector<std::string>> columnNames_;
    std::string raw_;
    std::string converted_;
};

// The tables the file lists, read from its system table row by row. libmdb's own catalogue read
// also parses each object's properties, which loops or takes all memory on a damaged file and
// which we do not need; and it lists what it could read without a word about the rest.
std::vector<MdbCatalogEntry> readCatalogue(MdbHandle* mdb, PageFile& pages)
{
    const bool jet3 = mdb->f->jet_version == MDB_VER_JET3;
    MdbCatalogEntry system = {};
    system.mdb = mdb;
    std::strcpy(system.object_name, "MSysObjects");
    system.object_type = MDB_TABLE;
    system.table_pg = 2;
    checkPageMaps(pages, *mdb->fmt, 2, system.object_name);
    Table table(mdb_read_table(&system));
    if (!table || !mdb_read_columns(table.get()))
        damaged("the list of tables cannot be read");
    // Its rows name the tables and where they are: a damaged one could hide a table.
    const TableShape shape(system.object_name, table.get(), pages.definition(2, system.object_name),
                           jet3, false);
    // Every Jet file's list has these; without one, rows would be passed over as no tables,
    // and the tables they name would go missing without a word.
    for (const auto& [name, type] :
         {std::pair{"Id", MDB_LONGINT}, std::pair{"Name", MDB_TEXT}, std::pair{"Type", MDB_INT}}) {
        bool found = false;
        for (unsigned i = 0; i < table->num_cols; ++i) {
            const auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            found = found || (col->name == std::string_view(name) && col->col_type == type);
        }
        if (!found)
            damaged("the list of tables has no column \"" + std::string(name) +
                    "\" of the type it takes");
    }
    std::optional<CodePageText> codePage;
    if (jet3)
        codePage.emplace(mdb->f->code_page);
    std::vector<MdbField> fields(table->num_cols);
    std::vector<MdbCatalogEntry> entries;
    std::uint32_t checkedPage = 0;
    unsigned rows = 0;
    mdb_rewind_table(table.get());
    while (mdb_fetch_row(table.get())) {
        ++rows;
        const auto where = [&] {
            return "row " + std::to_string(rows) + " of the list of tables (page " +
                   std::to_string(table->cur_phys_pg) + ", row " +
                   std::to_string(int(table->cur_row) - 1) + ")";
        };
        const auto [start, size] = locateRow(mdb, table.get(), shape, checkedPage, where);
        if (mdb_crack_row(table.get(), start, size, fields.data()) < 0)
            damaged(where() + " cannot be read");
        MdbCatalogEntry entry = {};
        entry.mdb = mdb;
        std::int64_t id = -1;
        std::int64_t type = -1;
        for (const MdbField& field : fields) {
            const auto* col =
                static_cast<MdbColumn*>(g_ptr_array_index(table->columns, field.colnum));
            if (field.is_null || field.start < 0 || field.siz < 0 ||
                field.start + field.siz > int(mdb->fmt->pg_size))
                continue;
            const unsigned char* value = mdb->pg_buf + field.start;
            const std::string name = col->name;
            if (name == "Id" && col->col_type == MDB_LONGINT && field.siz >= 4)
                id = std::int32_t(le32(value));
            else if (name == "Type" && col->col_type == MDB_INT && field.siz >= 2)
                type = std::int16_t(le16(value));
            else if (name == "Flags" && col->col_type == MDB_LONGINT && field.siz >= 4)
                entry.flags = int(le32(value));
            else if (name == "Name" && col->col_type == MDB_TEXT) {
                std::string text;
                if (!jet3) {
                    appendJet4Text(value, std::size_t(field.siz), text);
                } else {
                    codePage->append(std::string_view(reinterpret_cast<const char*>(value),
                                                      std::size_t(field.siz)),
                                     text);
                }
                if (text.size() > MDB_MAX_OBJ_NAME)
                    damaged(where() + " names an object of " + std::to_string(text.size()) +
                            " bytes");
                std::memcpy(entry.object_name, text.data(), text.size());
            }
        }
        if (id < 0 || type < 0)
            continue; // not a table: Access keeps such rows too
        entry.object_type = int(type & 0x7f);
        entry.table_pg = std::uint32_t(id) & 0x00ffffffu;
        if (mdb_is_user_table(&entry))
            entries.push_back(entry);
    }
    if (rows != table->num_rows)
        damaged("the list of tables is incomplete");
    return entries;
}

} // namespace

void readArchive(const std::string& path, int streamFd, const std::vector<std::string>& whole)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0)
        throw ReadFailure(ExitUnreadable, std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw ReadFailure(ExitUnreadable, "not a regular file");
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        throw ReadFailure(ExitUnreadable, std::strerror(errno));
    if (st.st_size < 4096)
        throw ReadFailure(ExitNotADatabase, "not an Access database");

    const std::unique_ptr<MdbHandle, HandleCloser> mdb(mdb_open(path.c_str(), MDB_NOFLAGS));
    if (!mdb)
        throw ReadFailure(ExitNotADatabase, "not an Access database");

    // Jet files are whole pages; a cut one would have libmdb read past its end unnoticed.
    if (std::uint64_t(st.st_size) % mdb->fmt->pg_size != 0)
        damaged("the file ends in the middle of a page");
    PageFile pages(file.get(), mdb->fmt->pg_size, std::uint64_t(st.st_size), mdb->f->db_key);
    // Entries are collected first: reading a table must not disturb the catalogue.
    std::vector<MdbCatalogEntry> tables = readCatalogue(mdb.get(), pages);

    StreamWriter out(StreamWriter::descriptor(streamFd));
    out.header();

    TableReader reader(mdb.get(), out, pages, std::uint64_t(st.st_size));
    std::uint64_t totalRows = 0;
    std::uint32_t tablesRead = 0;
    for (MdbCatalogEntry& entry : tables) {
        const bool readWhole =
            std::any_of(whole.begin(), whole.end(), [&entry](const std::string& name) {
                return g_ascii_strcasecmp(name.c_str(), entry.object_name) == 0;
            });
        if (const std::optional<std::uint64_t> rows = reader.read(&entry, readWhole)) {
            totalRows += *rows;
            ++tablesRead;
        }
    }
    reader.writeLaterValues();

    out.trailer(tablesRead, totalRows);
    out.flush();
}

} // namespace archive::reader

// SPDX-License-Identifier: GPL-3.0-or-later

#include "StreamDecoder.h"

#include <cstring>
#include <string>

namespace archive::reader {

// Reads from the undecoded part of the buffer; every read answers false when the record is
// not complete yet.
class StreamDecoder::Reader final
{
public:
    // A throwaway cursor over the undecoded bytes. A read that comes up short moves nothing, and
    // since consumed_ advances only after a whole record, the next feed re-decodes that record
    // from its tag.
    Reader(const char* begin, const char* end) : p_(begin), end_(end) {}

    template <typename T> bool read(T& value)
    {
        if (std::size_t(end_ - p_) < sizeof(T))
            return false;
        std::memcpy(&value, p_, sizeof(T));
        p_ += sizeof(T);
        return true;
    }
    bool bytes(std::size_t n, const char*& data)
    {
        if (std::size_t(end_ - p_) < n)
            return false;
        data = p_;
        p_ += n;
        return true;
    }
    bool name(QByteArray& out)
    {
        // An incomplete length or name answers false before the emptiness check, so only a
        // complete empty name is an error.
        if (!text(out))
            return false;
        if (out.isEmpty())
            throw MalformedStream("an empty name");
        return true;
    }
    bool text(QByteArray& out)
    {
        std::uint16_t n = 0;
        const char* data = nullptr;
        if (!read(n) || !bytes(n, data))
            return false;
        out = QByteArray(data, n);
        return true;
    }
    const char* position() const { return p_; }

private:
    const char* p_;
    const char* end_;
};

void StreamDecoder::feed(const char* data, std::size_t size)
{
    // Once the trailer is in, any further byte is an error; an empty feed is still allowed.
    if (state_ == State::Done && size > 0)
        throw MalformedStream("data after the end of the stream");
    // Drop what was decoded before growing the buffer, so it holds at most one record.
    if (consumed_ > 0 && consumed_ >= buffer_.size() / 2) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(consumed_));
        consumed_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + size);
    // Records are decoded until one is incomplete or the trailer ends the stream.
    while (state_ != State::Done && decodeOne()) {
    }
    // Bytes that came in the same chunk after the trailer are caught here, since the loop stops at
    // Done.
    if (state_ == State::Done && consumed_ != buffer_.size())
        throw MalformedStream("data after the end of the stream");
}

bool StreamDecoder::decodeOne()
{
    Reader in(buffer_.data() + consumed_, buffer_.data() + buffer_.size());
    if (!(state_ == State::Header ? header(in) : record(in)))
        return false;
    consumed_ = std::size_t(in.position() - buffer_.data());
    return true;
}

bool StreamDecoder::header(Reader& in)
{
    const char* magic = nullptr;
    std::uint8_t version = 0;
    if (!in.bytes(sizeof kMagic, magic) || !in.read(version))
        return false;
    if (std::memcmp(magic, kMagic, sizeof kMagic) != 0 || version != kVersion)
        throw MalformedStream("an unknown stream header");
    state_ = State::BetweenTables;
    return true;
}

bool StreamDecoder::record(Reader& in)
{
    std::uint8_t tag = 0;
    if (!in.read(tag))
        return false;
    // Dispatch by state: between tables T, X, L or Z may come; in a table R, E or X; after L only
    // V or Z. Z between tables needs no later cells in the rows, so a stream whose rows held two
    // later cells must run L 2, V, V, Z.
    if (state_ == State::BetweenTables && tag == TableTag)
        return table(in);
    if (state_ == State::InTable && tag == RowTag)
        return row(in);
    if (state_ == State::InTable && tag == EndOfTableTag)
        return endOfTable(in);
    if ((state_ == State::BetweenTables || state_ == State::InTable) && tag == LeftOutTag)
        return leftOut(in);
    if (state_ == State::BetweenTables && tag == LaterValuesTag)
        return laterValues(in);
    if (state_ == State::LaterValues && tag == LaterValueTag)
        return laterValue(in);
    if (tag == TrailerTag && ((state_ == State::BetweenTables && laterCells_ == 0) ||
                              (state_ == State::LaterValues && laterLeft_ == 0)))
        return trailer(in);
    throw MalformedStream("an unexpected record");
}

bool StreamDecoder::table(Reader& in)
{
    QByteArray name;
    std::uint16_t count = 0;
    if (!in.name(name) || !in.read(count))
        return false;
    if (count == 0)
        throw MalformedStream("a table without columns");
    // Columns are built in a local vector, so a record cut off mid-way leaves columns_, the sink
    // and the state untouched until it is decoded again.
    std::vector<ColumnInfo> columns(count);
    for (ColumnInfo& column : columns) {
        std::uint8_t kind = 0;
        if (!in.read(kind) || !in.name(column.name))
            return false;
        if (kind < IntegerColumn || kind > BlobColumn)
            throw MalformedStream("an unknown column kind");
        column.kind = ColumnKind(kind);
    }
    columns_ = std::move(columns);
    // One reusable Cell per column fixes how many cells each row must carry.
    cells_.assign(columns_.size(), Cell{});
    tableRows_ = 0;
    tableLaterCells_ = 0;
    sink_.beginTable(name, columns_);
    state_ = State::InTable;
    return true;
}

bool StreamDecoder::row(Reader& in)
{
    // The cell budget is checked before any cell is read. The counts below change only once the
    // whole row has decoded, so a row decoded twice is counted once.
    if (cells_.size() > cellsLeft_)
        throw OverBudget("more values than the file can hold");
    std::uint64_t rowBytes = 0;
    std::uint64_t later = 0;
    for (Cell& cell : cells_) {
        if (!readCell(in, cell, rowBytes))
            return false;
        later += cell.tag == LaterCell ? 1 : 0;
    }
    sink_.row(cells_);
    laterCells_ += later;
    tableLaterCells_ += later;
    // readCell refused any row whose bytes exceed valueBytesLeft_, so this subtraction cannot
    // wrap.
    valueBytesLeft_ -= rowBytes;
    cellsLeft_ -= cells_.size();
    ++tableRows_;
    return true;
}

bool StreamDecoder::endOfTable(Reader& in)
{
    std::uint64_t rows = 0;
    if (!in.read(rows))
        return false;
    if (rows != tableRows_)
        throw MalformedStream("a table whose row count does not match its rows");
    sink_.endTable(rows);
    // Only tables ended whole add to tables_ and totalRows_, which the trailer must match; rows of
    // a table left out are not counted there, though they keep using the budget.
    totalRows_ += rows;
    ++tables_;
    state_ = State::BetweenTables;
    return true;
}

bool StreamDecoder::leftOut(Reader& in)
{
    QByteArray name;
    QByteArray reason;
    if (!in.name(name) || !in.text(reason))
        return false;
    const bool begun = state_ == State::InTable;
    // A begun table whose rows already announced later cells cannot be dropped, because those
    // cells stay in laterCells_ and their values are still owed.
    if (begun && tableLaterCells_ > 0)
        throw MalformedStream("a table left out with values still to come");
    sink_.leftOut(name, reason, begun);
    state_ = State::BetweenTables;
    return true;
}

bool StreamDecoder::laterValues(Reader& in)
{
    std::uint64_t count = 0;
    if (!in.read(count))
        return false;
    // The count must equal every later cell seen in the rows; it may be 0, and the trailer then
    // follows directly.
    if (count != laterCells_)
        throw MalformedStream("a count of later values that does not match the rows");
    sink_.beginLaterValues(count);
    laterLeft_ = count;
    state_ = State::LaterValues;
    return true;
}

bool StreamDecoder::laterValue(Reader& in)
{
    // This is checked before reading, so a V record past the announced count fails even while
    // still incomplete.
    if (laterLeft_ == 0)
        throw MalformedStream("more later values than announced");
    Cell cell;
    std::uint64_t bytes = 0;
    if (!readCell(in, cell, bytes))
        return false;
    if (cell.tag != NullCell && cell.tag != TextCell && cell.tag != BlobCell)
        throw MalformedStream("a later value that is no text or blob");
    sink_.laterValue(cell);
    valueBytesLeft_ -= bytes;
    --laterLeft_;
    return true;
}

bool StreamDecoder::trailer(Reader& in)
{
    std::uint32_t tables = 0;
    std::uint64_t rows = 0;
    const char* magic = nullptr;
    if (!in.read(tables) || !in.read(rows) || !in.bytes(sizeof kMagic, magic))
        return false;
    // All three must match: the tables ended whole, their rows, and the closing magic.
    if (tables != tables_ || rows != totalRows_ || std::memcmp(magic, kMagic, sizeof kMagic) != 0)
        throw MalformedStream("a trailer that does not match what came before it");
    state_ = State::Done;
    return true;
}

// One cell, its text and blob bytes added to `valueBytes` and checked against what is left.
bool StreamDecoder::readCell(Reader& in, Cell& cell, std::uint64_t& valueBytes) const
{
    std::uint8_t cellTag = 0;
    if (!in.read(cellTag))
        return false;
    cell.tag = CellTag(cellTag);
    switch (cellTag) {
    // Null and later cells carry no payload after the tag.
    case NullCell:
    case LaterCell:
        return true;
    case IntegerCell:
        return in.read(cell.integer);
    case RealCell:
        return in.read(cell.real);
    case TextCell:
    case BlobCell:
        // Text and blob sizes add to the row's running total and are checked against the budget as
        // soon as the length arrives, before waiting for the bytes. With 1000 bytes left, a
        // 600-byte text and then a 500-byte blob in one row reach 1100 and raise OverBudget.
        if (!in.read(cell.size))
            return false;
        // A single value above 1 GiB is malformed, whatever the budget.
        if (cell.size > kMaxValueBytes)
            throw MalformedStream("a value of " + std::to_string(cell.size) + " bytes");
        valueBytes += cell.size;
        if (valueBytes > valueBytesLeft_)
            throw OverBudget("more text than the file can hold");
        return in.bytes(cell.size, cell.data);
    default:
        throw MalformedStream("an unknown value tag");
    }
}

} // namespace archive::reader

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Decodes the reading helper's output (ReaderProtocol.h) as it arrives; StreamWriter.h writes it.

#include "ReaderProtocol.h"

#include <QByteArray>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace archive::reader {

struct ColumnInfo
{
    QByteArray name;
    ColumnKind kind;
};

// One value of a row; data points into the decoder's buffer and is valid during the call.
struct Cell
{
    CellTag tag = NullCell;
    std::int64_t integer = 0;
    double real = 0;
    const char* data = nullptr;
    std::uint32_t size = 0;
};

class StreamSink
{
public:
    virtual ~StreamSink() = default;
    virtual void beginTable(const QByteArray& name, const std::vector<ColumnInfo>& columns) = 0;
    virtual void row(const std::vector<Cell>& cells) = 0;
    virtual void endTable(std::uint64_t rows) = 0;
    // The table `name` is left out, and why; `begun` when its columns and perhaps some of its
    // rows came before (they are to be dropped).
    virtual void leftOut(const QByteArray& name, const QByteArray& reason, bool begun) = 0;
    // Every table's rows have come; `count` values sent later follow.
    virtual void beginLaterValues(std::uint64_t count) = 0;
    // The next value sent later, in the order its cells (LaterCell) came in the rows.
    virtual void laterValue(const Cell& cell) = 0;
};

// The stream broke the protocol; the text says how.
class MalformedStream final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The stream holds more than the file it came from can: damage the helper did not catch, or a
// helper gone wrong. Raised before the excess is buffered.
class OverBudget final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class StreamDecoder final
{
public:
    explicit StreamDecoder(StreamSink& sink) : sink_(sink) {}

    // At most this many text and blob bytes, and this many values, over the whole stream.
    void setBudget(std::uint64_t valueBytes, std::uint64_t cells)
    {
        valueBytesLeft_ = valueBytes;
        cellsLeft_ = cells;
    }

    // Takes the next bytes and hands every complete record to the sink.
    void feed(const char* data, std::size_t size);
    // True once the trailer has arrived and its counts agree.
    bool complete() const { return state_ == State::Done; }
    // True once every table's rows have come, the values sent later perhaps not yet.
    bool rowsComplete() const { return state_ == State::LaterValues || state_ == State::Done; }
    std::uint64_t totalRows() const { return totalRows_; }

private:
    enum class State { Header, BetweenTables, InTable, LaterValues, Done };
    class Reader;
    // Each decodes one record, or answers false when it has not all come yet.
    bool decodeOne();
    bool header(Reader& in);
    bool record(Reader& in);
    bool table(Reader& in);
    bool row(Reader& in);
    bool endOfTable(Reader& in);
    bool leftOut(Reader& in);
    bool laterValues(Reader& in);
    bool laterValue(Reader& in);
    bool trailer(Reader& in);
    bool readCell(Reader& in, Cell& cell, std::uint64_t& valueBytes) const;

    StreamSink& sink_;
    std::vector<char> buffer_;
    std::size_t consumed_ = 0;
    State state_ = State::Header;
    std::vector<ColumnInfo> columns_;
    std::vector<Cell> cells_;
    std::uint64_t tableRows_ = 0;
    std::uint64_t totalRows_ = 0;
    std::uint32_t tables_ = 0;
    std::uint64_t laterCells_ = 0;      // cells whose value comes later
    std::uint64_t tableLaterCells_ = 0; // of them, in the table whose rows come now
    std::uint64_t laterLeft_ = 0;       // announced later values not yet come
    std::uint64_t valueBytesLeft_ = UINT64_MAX;
    std::uint64_t cellsLeft_ = UINT64_MAX;
};

} // namespace archive::reader

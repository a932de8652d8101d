// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Writes the helper's output stream (ReaderProtocol.h) record by record, buffered, to any
// output: the helper's standard output, or memory in a test.

#include "ReaderProtocol.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace archive::reader {

// The output refused the bytes: the reader of the stream is gone.
class StreamClosed final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class StreamWriter final
{
public:
    // Takes every byte it is given or raises StreamClosed.
    using Output = std::function<void(const char* data, std::size_t size)>;
    explicit StreamWriter(Output output);
    // An output that writes to a file descriptor.
    static Output descriptor(int fd);

    void header();
    // A table and then, one by one, its `columns` columns.
    void beginTable(const std::string& name, std::uint16_t columns);
    void column(ColumnKind kind, const std::string& name);
    // A row is beginRow(), one cell per column, endRecord(); dropRow() instead of endRecord()
    // takes back what of the row was written (nothing of it has been handed on).
    void beginRow()
    {
        rowStart_ = buffer_.size();
        u8(RowTag);
    }
    void dropRow() { buffer_.resize(rowStart_); }
    void endTable(std::uint64_t rows);
    // Instead of endTable(), or for a table not begun: the table is left out, and why.
    void leftOut(const std::string& name, const std::string& reason);
    void beginLaterValues(std::uint64_t count);
    // A later value is laterValue(), one null, text or blob cell, endRecord().
    void laterValue() { u8(LaterValueTag); }
    void trailer(std::uint32_t tables, std::uint64_t rows);

    void nullCell() { u8(NullCell); }
    void laterCell() { u8(LaterCell); }
    void integerCell(std::int64_t v);
    void realCell(double v);
    void textCell(const char* data, std::size_t size) { sized(TextCell, data, size); }
    void blobCell(const char* data, std::size_t size) { sized(BlobCell, data, size); }

    // Ends a row or a later value; hands the buffer on once it is large (never in the middle
    // of a record, so that a row can be dropped).
    void endRecord();
    void flush();

private:
    static constexpr std::size_t kFlushSize = 256 * 1024;
    void u8(std::uint8_t v) { buffer_.push_back(static_cast<char>(v)); }
    void raw(const void* p, std::size_t n) { buffer_.append(static_cast<const char*>(p), n); }
    void sized(CellTag tag, const char* data, std::size_t size);
    void str16(const std::string& text);

    Output output_;
    std::string buffer_;
    std::size_t rowStart_ = 0;
};

} // namespace archive::reader

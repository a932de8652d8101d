// SPDX-License-Identifier: GPL-3.0-or-later

#include "StreamWriter.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace archive::reader {

StreamWriter::StreamWriter(Output output) : output_(std::move(output))
{
    buffer_.reserve(kFlushSize + 4096);
}

StreamWriter::Output StreamWriter::descriptor(int fd)
{
    // Each call writes the whole chunk: a short write advances and loops, EINTR retries, and zero
    // bytes or another error raise StreamClosed.
    return [fd](const char* p, std::size_t left) {
        while (left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw StreamClosed("the reader of the stream is gone");
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    };
}

void StreamWriter::header()
{
    raw(kMagic, sizeof kMagic);
    u8(kVersion);
}

void StreamWriter::str16(const std::string& text)
{
    // A text longer than 65535 bytes is cut to its first 65535, so the length field and the bytes
    // written always agree.
    const auto size = static_cast<std::uint16_t>(std::min<std::size_t>(text.size(), 0xffff));
    raw(&size, 2);
    raw(text.data(), size);
}

void StreamWriter::beginTable(const std::string& name, std::uint16_t columns)
{
    // The table header does no flush, and exactly `columns` column() calls must follow before any
    // row.
    u8(TableTag);
    str16(name);
    raw(&columns, 2);
}

void StreamWriter::column(ColumnKind kind, const std::string& name)
{
    u8(kind);
    str16(name);
}

void StreamWriter::leftOut(const std::string& name, const std::string& reason)
{
    u8(LeftOutTag);
    str16(name);
    str16(reason);
    // A left-out record is complete in itself, so it may hand the buffer on; table and column
    // headers wait for the next row's endRecord.
    endRecord();
}

void StreamWriter::endTable(std::uint64_t rows)
{
    u8(EndOfTableTag);
    raw(&rows, 8);
}

void StreamWriter::beginLaterValues(std::uint64_t count)
{
    u8(LaterValuesTag);
    raw(&count, 8);
}

void StreamWriter::trailer(std::uint32_t tables, std::uint64_t rows)
{
    u8(TrailerTag);
    raw(&tables, 4);
    raw(&rows, 8);
    raw(kMagic, sizeof kMagic);
}

void StreamWriter::integerCell(std::int64_t v)
{
    u8(IntegerCell);
    raw(&v, 8);
}

void StreamWriter::realCell(double v)
{
    u8(RealCell);
    raw(&v, 8);
}

void StreamWriter::sized(CellTag tag, const char* data, std::size_t size)
{
    u8(tag);
    const auto n = static_cast<std::uint32_t>(size);
    raw(&n, 4);
    raw(data, size);
}

void StreamWriter::endRecord()
{
    // The threshold is checked only here, between records, so dropRow can still rewind the current
    // row.
    if (buffer_.size() >= kFlushSize)
        flush();
}

void StreamWriter::flush()
{
    // An empty buffer is never handed on, and the final flush after the trailer is the caller's to
    // make.
    if (!buffer_.empty())
        output_(buffer_.data(), buffer_.size());
    buffer_.clear();
}

} // namespace archive::reader

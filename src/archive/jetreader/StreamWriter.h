/*
 * Collects the helper's output fields in one string and hands it to a file descriptor in chunks of
 * about 256 KiB. The typed appenders only append to the buffer. The size is checked only by str32
 * and endOfRecord, so a caller ends each record with endOfRecord and calls flush once at the end,
 * or the last bytes are never written. Any write failure surfaces as a ReadFailure carrying
 * ExitUsage.
 */
#pragma once

// Buffers the helper's output stream (archive/ReaderProtocol.h) and writes it to a descriptor.

#include "ReadFailure.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <unistd.h>

namespace archive::reader {

class StreamWriter final
{
public:
    explicit StreamWriter(int fd) : fd_(fd) { buffer_.reserve(kFlushSize + 4096); }

    void u8(std::uint8_t v) { buffer_.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v) { raw(&v, 2); }
    void u32(std::uint32_t v) { raw(&v, 4); }
    void u64(std::uint64_t v) { raw(&v, 8); }
    void i64(std::int64_t v) { raw(&v, 8); }
    void f64(double v) { raw(&v, 8); }
    void bytes(const char* p, std::size_t n) { buffer_.append(p, n); }
    void str16(const std::string& s)
    {
        u16(static_cast<std::uint16_t>(s.size()));
        buffer_.append(s);
    }
    void str32(const char* data, std::size_t size)
    {
        u32(static_cast<std::uint32_t>(size));
        buffer_.append(data, size);
        if (buffer_.size() >= kFlushSize)
            flush();
    }
    void endOfRecord()
    {
        if (buffer_.size() >= kFlushSize)
            flush();
    }
    void flush()
    {
        const char* p = buffer_.data();
        std::size_t left = buffer_.size();
        while (left > 0) {
            // A short write advances p and loops, EINTR retries the same call, and zero bytes or
            // any other error means the reading end is closed.
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw ReadFailure(ExitUsage, "the reader of the stream is gone");
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        buffer_.clear();
    }

private:
    static constexpr std::size_t kFlushSize = 256 * 1024;
    void raw(const void* p, std::size_t n) { buffer_.append(static_cast<const char*>(p), n); }

    int fd_;
    std::string buffer_;
};

} // namespace archive::reader

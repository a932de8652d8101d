#include "JetText.h"

#include <cstdint>

namespace archive::reader {
namespace {

void appendCodePoint(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Turns a sequence of UTF-16 code units into UTF-8, pairing surrogates.
class Utf16Sink final
{
public:
    explicit Utf16Sink(std::string& out) : out_(out) {}
    ~Utf16Sink() { flushPending(); }
    Utf16Sink(const Utf16Sink&) = delete;
    Utf16Sink& operator=(const Utf16Sink&) = delete;

    void put(char16_t unit)
    {
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            flushPending();
            pendingHigh_ = unit;
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (pendingHigh_ != 0) {
                const char32_t c =
                    0x10000 + ((char32_t(pendingHigh_) - 0xD800) << 10) + (char32_t(unit) - 0xDC00);
                pendingHigh_ = 0;
                appendCodePoint(c, out_);
            } else {
                appendCodePoint(0xFFFD, out_);
            }
            return;
        }
        flushPending();
        appendCodePoint(unit, out_);
    }

private:
    void flushPending()
    {
        if (pendingHigh_ != 0) {
            appendCodePoint(0xFFFD, out_);
            pendingHigh_ = 0;
        }
    }

    std::string& out_;
    char16_t pendingHigh_ = 0;
};

} // namespace

void appendJet4Text(const unsigned char* data, std::size_t size, std::string& out)
{
    out.reserve(out.size() + size + size / 2);
    Utf16Sink sink(out);
    std::size_t i = 0;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        bool compressed = true;
        i = 2;
        while (i < size) {
            if (data[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                sink.put(data[i]);
                ++i;
            } else if (i + 1 < size) {
                sink.put(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
                i += 2;
            } else {
                break;
            }
        }
        return;
    }
    for (; i + 1 < size; i += 2)
        sink.put(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
}

} // namespace archive::reader

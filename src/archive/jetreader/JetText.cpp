// SPDX-License-Identifier: GPL-3.0-or-later

#include "JetText.h"

namespace archive::reader {
namespace {

// Writes UTF-8 through a raw pointer into space sized beforehand: this loop is most of the
// helper's work on a large archive.
class Utf8Writer final
{
public:
    explicit Utf8Writer(char* p) : p_(p) {}

    void put(char16_t unit)
    {
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            surrogate(unit);
            return;
        }
        flushPending();
        codePoint(unit);
    }
    char* finish()
    {
        flushPending();
        return p_;
    }

private:
    void surrogate(char16_t unit)
    {
        if (unit <= 0xDBFF) {
            flushPending();
            pendingHigh_ = unit;
        } else if (pendingHigh_ != 0) {
            codePoint(0x10000 + ((char32_t(pendingHigh_) - 0xD800) << 10) +
                      (char32_t(unit) - 0xDC00));
            pendingHigh_ = 0;
        } else {
            codePoint(0xFFFD);
        }
    }
    void flushPending()
    {
        if (pendingHigh_ != 0) {
            codePoint(0xFFFD);
            pendingHigh_ = 0;
        }
    }
    void codePoint(char32_t c)
    {
        if (c < 0x80) {
            *p_++ = char(c);
        } else if (c < 0x800) {
            *p_++ = char(0xC0 | (c >> 6));
            *p_++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *p_++ = char(0xE0 | (c >> 12));
            *p_++ = char(0x80 | ((c >> 6) & 0x3F));
            *p_++ = char(0x80 | (c & 0x3F));
        } else {
            *p_++ = char(0xF0 | (c >> 18));
            *p_++ = char(0x80 | ((c >> 12) & 0x3F));
            *p_++ = char(0x80 | ((c >> 6) & 0x3F));
            *p_++ = char(0x80 | (c & 0x3F));
        }
    }

    char* p_;
    char16_t pendingHigh_ = 0;
};

} // namespace

void appendJet4Text(const unsigned char* data, std::size_t size, std::string& out)
{
    // A stored byte yields at most two bytes of UTF-8 (one-byte characters below U+0100; two
    // bytes of UTF-16 at most three, a surrogate pair four).
    const std::size_t start = out.size();
    out.resize(start + 2 * size + 4);
    Utf8Writer writer(out.data() + start);
    std::size_t i = 0;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        bool compressed = true;
        i = 2;
        while (i < size) {
            if (data[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                writer.put(data[i]);
                ++i;
            } else if (i + 1 < size) {
                writer.put(char16_t(data[i] | (data[i + 1] << 8)));
                i += 2;
            } else {
                break;
            }
        }
    } else {
        for (; i + 1 < size; i += 2)
            writer.put(char16_t(data[i] | (data[i + 1] << 8)));
    }
    out.resize(std::size_t(writer.finish() - out.data()));
}

} // namespace archive::reader

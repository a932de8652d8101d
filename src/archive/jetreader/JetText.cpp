// SPDX-License-Identifier: GPL-3.0-or-later

#include "JetText.h"

namespace archive::reader {
namespace {

// Writes the UTF-8 of `c` at `p`; answers where it ends.
inline char* putCodePoint(char* p, char32_t c)
{
    if (c < 0x80) {
        *p++ = char(c);
    } else if (c < 0x800) {
        *p++ = char(0xC0 | (c >> 6));
        *p++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *p++ = char(0xE0 | (c >> 12));
        *p++ = char(0x80 | ((c >> 6) & 0x3F));
        *p++ = char(0x80 | (c & 0x3F));
    } else {
        *p++ = char(0xF0 | (c >> 18));
        *p++ = char(0x80 | ((c >> 12) & 0x3F));
        *p++ = char(0x80 | ((c >> 6) & 0x3F));
        *p++ = char(0x80 | (c & 0x3F));
    }
    return p;
}

// UTF-16 to UTF-8 through a raw pointer into space sized beforehand: this loop is most of the
// helper's work on a large archive. The pointer and a waiting high surrogate are the caller's
// locals, kept in registers: held in an object, every byte written through the pointer would
// make the compiler reload both.
inline void putUnit(char*& p, char16_t& pendingHigh, char16_t unit)
{
    if (pendingHigh == 0 && (unit < 0xD800 || unit > 0xDFFF)) {
        p = putCodePoint(p, unit); // nearly every unit
        return;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (pendingHigh != 0)
            p = putCodePoint(p, 0xFFFD);
        pendingHigh = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        p = putCodePoint(p, pendingHigh != 0 ? 0x10000 + ((char32_t(pendingHigh) - 0xD800) << 10) +
                                                   (char32_t(unit) - 0xDC00)
                                             : 0xFFFD);
        pendingHigh = 0;
    } else {
        p = putCodePoint(p, 0xFFFD); // the high half had no low one
        pendingHigh = 0;
        p = putCodePoint(p, unit);
    }
}

} // namespace

void appendJet4Text(const unsigned char* data, std::size_t size, std::string& out)
{
    // A stored byte yields at most two bytes of UTF-8 (one-byte characters below U+0100; two
    // bytes of UTF-16 at most three, a surrogate pair four).
    const std::size_t start = out.size();
    out.resize(start + 2 * size + 4);
    char* p = out.data() + start;
    char16_t pendingHigh = 0;
    std::size_t i = 0;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        bool compressed = true;
        i = 2;
        while (i < size) {
            if (data[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                putUnit(p, pendingHigh, data[i]);
                ++i;
            } else if (i + 1 < size) {
                putUnit(p, pendingHigh, char16_t(data[i] | (data[i + 1] << 8)));
                i += 2;
            } else {
                break;
            }
        }
    } else {
        for (; i + 1 < size; i += 2) {
            const unsigned unit = data[i] | (data[i + 1] << 8);
            if (unit >= 0x800 || pendingHigh != 0) {
                putUnit(p, pendingHigh, char16_t(unit));
                continue;
            }
            // Below U+0800 (Persian, Latin, digits, spaces): one or two bytes, without a
            // branch, since the two kinds alternate every few letters. The second byte is
            // written either way and, after a one-byte character, written over.
            const bool two = unit >= 0x80;
            p[0] = char(two ? 0xC0 | (unit >> 6) : unit);
            p[1] = char(0x80 | (unit & 0x3F));
            p += 1 + int(two);
        }
    }
    if (pendingHigh != 0)
        p = putCodePoint(p, 0xFFFD);
    out.resize(std::size_t(p - out.data()));
}

} // namespace archive::reader

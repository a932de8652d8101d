// SPDX-License-Identifier: GPL-3.0-or-later

#include "FindBytes.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace archive {

const unsigned char* findBytes(const unsigned char* from, const unsigned char* to,
                               const unsigned char* needle, std::size_t length)
{
    if (length == 0)
        return from;
    if (from >= to || std::size_t(to - from) < length)
        return nullptr;
    if (length == 1)
        return static_cast<const unsigned char*>(
            std::memchr(from, needle[0], std::size_t(to - from)));
    const unsigned char* p = from;
#if defined(__SSE2__)
    // The lead byte of a Persian letter is shared by most letters; the byte after it tells
    // more. The needle's last byte is then the other one looked for.
    const std::size_t a = needle[0] >= 0xC0 && length > 2 ? 1 : 0;
    const std::size_t b = length - 1;
    const __m128i first = _mm_set1_epi8(char(needle[a]));
    const __m128i last = _mm_set1_epi8(char(needle[b]));
    // Blocks whose last byte's partner still lies inside the text.
    for (; p + b + 16 <= to; p += 16) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + a));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + b));
        unsigned mask = unsigned(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            if (std::memcmp(p + bit, needle, length) == 0)
                return p + bit;
            mask &= mask - 1;
        }
    }
#endif
    const void* hit = memmem(p, std::size_t(to - p), needle, length);
    return static_cast<const unsigned char*>(hit);
}

} // namespace archive

// SPDX-License-Identifier: GPL-3.0-or-later

#include "PageCipher.h"

#include <array>
#include <numeric>
#include <utility>

namespace archive::reader {

// RC4: the key schedule walks the key cyclically by i % keySize, then the keystream is XORed into
// data in place. The same call therefore both encodes and decodes.
void rc4(const unsigned char* key, std::size_t keySize, unsigned char* data, std::size_t size)
{
    std::array<unsigned char, 256> state;
    std::iota(state.begin(), state.end(), 0);
    unsigned j = 0;
    for (unsigned i = 0; i < 256; ++i) {
        j = (j + state[i] + key[i % keySize]) & 0xff;
        std::swap(state[i], state[j]);
    }
    unsigned a = 0;
    unsigned b = 0;
    for (std::size_t n = 0; n < size; ++n) {
        a = (a + 1) & 0xff;
        b = (b + state[a]) & 0xff;
        std::swap(state[a], state[b]);
        data[n] ^= state[(state[a] + state[b]) & 0xff];
    }
}

// The key is the four bytes of databaseKey XOR the page number, low byte first. When either is
// zero, the page is left unchanged.
void codePage(std::uint32_t databaseKey, std::uint32_t number, unsigned char* page,
              std::size_t pageSize)
{
    if (databaseKey == 0 || number == 0)
        return;
    const std::uint32_t k = databaseKey ^ number;
    const unsigned char key[4] = {static_cast<unsigned char>(k), static_cast<unsigned char>(k >> 8),
                                  static_cast<unsigned char>(k >> 16),
                                  static_cast<unsigned char>(k >> 24)};
    rc4(key, sizeof key, page, pageSize);
}

} // namespace archive::reader

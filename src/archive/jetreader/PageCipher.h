// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Access's "Encode Database" (Jet 3 and Jet 4): every page after the first is RC4-encrypted with
// a key of its own, the database's 32-bit key from the header XOR the page's number, taken as
// four little-endian bytes. A key of 0 means the file is not encoded.

#include <cstddef>
#include <cstdint>

namespace archive::reader {

// RC4 with a key of `keySize` bytes over `size` bytes in place: one function both ways.
void rc4(const unsigned char* key, std::size_t keySize, unsigned char* data, std::size_t size);

// Decodes (or encodes) page `number` in place; the first page and a key of 0 stay as they are.
void codePage(std::uint32_t databaseKey, std::uint32_t number, unsigned char* page,
              std::size_t pageSize);

} // namespace archive::reader

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string>

namespace archive::reader {

// Appends the UTF-8 form of a Jet 4 text value to `out`. The value is UTF-16LE, or
// "compressed Unicode" when it starts with FF FE (runs of one-byte characters, each 0x00
// switching between one-byte and two-byte runs). Done here rather than through libmdb so that
// characters outside the Basic Multilingual Plane survive and no value's length depends on a
// bind size. A lone surrogate becomes U+FFFD; a stray odd byte at the end is dropped.
void appendJet4Text(const unsigned char* data, std::size_t size, std::string& out);

} // namespace archive::reader

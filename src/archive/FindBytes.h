// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Finding a short run of bytes in a long text: what the archive search spends its time on.

#include <cstddef>

namespace archive {

// The first place in [from, to) where the `length` bytes of `needle` start, or nullptr, as
// memmem answers. Looks for two of the needle's bytes at once, sixteen places at a time, which
// leaves few places to compare.
const unsigned char* findBytes(const unsigned char* from, const unsigned char* to,
                               const unsigned char* needle, std::size_t length);

} // namespace archive

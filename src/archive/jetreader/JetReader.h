// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reads every user table of a Jet (.mdb) file with libmdb and writes it as the stream described
// in archive/stream/ReaderProtocol.h. A table found damaged is left out with the reason, unless
// it is among the `whole` tables (names compared without regard to case): then, as when the
// list of tables itself is damaged or the file cannot be read, it raises ReadFailure. Raises
// StreamClosed when the stream's reader is gone.

#include <string>
#include <vector>

namespace archive::reader {

void readArchive(const std::string& path, int streamFd, const std::vector<std::string>& whole);

} // namespace archive::reader

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reads every user table of a Jet (.mdb) file with libmdb and writes it as the stream described
// in archive/stream/ReaderProtocol.h. Raises ReadFailure when the file cannot be read whole and
// right, StreamClosed when the stream's reader is gone.

#include <string>

namespace archive::reader {

void readArchive(const std::string& path, int streamFd);

} // namespace archive::reader

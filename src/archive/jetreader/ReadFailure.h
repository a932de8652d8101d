// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How reading a file ends early: the exit code for the loader and the one line it shows.

#include "archive/stream/ReaderProtocol.h"

#include <stdexcept>
#include <string>

namespace archive::reader {

class ReadFailure final : public std::runtime_error
{
public:
    ReadFailure(ExitCode code, const std::string& message)
        : std::runtime_error(message), code_(code)
    {
    }
    ExitCode code() const noexcept { return code_; }

private:
    ExitCode code_;
};

[[noreturn]] inline void damaged(const std::string& what)
{
    throw ReadFailure(ExitDamaged, what);
}

} // namespace archive::reader

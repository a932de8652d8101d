// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "errors/Error.h"

namespace output {

// Raised when the word processor cannot be reached or refuses an operation.
class WordProcessorError final : public errors::Error
{
public:
    using Error::Error;
};

} // namespace output

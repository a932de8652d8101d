// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "errors/Error.h"

namespace archive {

// Raised by the data-access layer; the message is shown to the reader as it stands.
class ArchiveError final : public errors::Error
{
public:
    using Error::Error;
};

} // namespace archive

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "errors/Error.h"

namespace viewer {

// Raised when a text does not convert to a number; the message is shown as it stands.
class ConvertError final : public errors::Error
{
public:
    using Error::Error;
};

} // namespace viewer

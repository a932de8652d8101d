// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "errors/Error.h"

namespace viewer {

// Raised when the page cannot carry out an operation; the message is shown as it stands.
class PageError final : public errors::Error
{
public:
    using Error::Error;
};

} // namespace viewer

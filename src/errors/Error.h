// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "errors/ErrorText.h"

#include <QString>
#include <stdexcept>

namespace errors {

// The program's one error type: a message shown to the reader as it stands. The layers derive
// a named type only where a catch must tell their errors apart.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString& message)
        : std::runtime_error(whatText(message)), message_(message)
    {
    }
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

} // namespace errors

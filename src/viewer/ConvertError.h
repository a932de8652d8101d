#pragma once

#include "archive/ErrorText.h"

#include <QString>
#include <stdexcept>

namespace viewer {

// Raised when a text does not convert to a number; the message is shown as it stands.
class ConvertError final : public std::runtime_error
{
public:
    explicit ConvertError(const QString& message)
        : std::runtime_error(archive::whatText(message)), message_(message)
    {
    }
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

} // namespace viewer

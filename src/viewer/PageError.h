#pragma once

#include "archive/ErrorText.h"

#include <QString>
#include <stdexcept>

namespace viewer {

// Raised when the page cannot carry out an operation; the message is shown as it stands.
class PageError final : public std::runtime_error
{
public:
    explicit PageError(const QString& message)
        : std::runtime_error(archive::whatText(message)), message_(message)
    {
    }
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

} // namespace viewer

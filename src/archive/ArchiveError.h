#pragma once

#include "ErrorText.h"

#include <QString>
#include <stdexcept>

namespace archive {

// Raised by the data-access layer; the message is shown to the reader as it stands.
class ArchiveError final : public std::runtime_error
{
public:
    explicit ArchiveError(const QString& message)
        : std::runtime_error(whatText(message)), message_(message)
    {
    }
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

} // namespace archive

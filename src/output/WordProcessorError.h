#pragma once

#include "archive/ErrorText.h"

#include <QString>
#include <stdexcept>

namespace output {

// Raised when the word processor cannot be reached or refuses an operation; the message is
// shown to the reader as it stands.
class WordProcessorError final : public std::runtime_error
{
public:
    explicit WordProcessorError(const QString& message)
        : std::runtime_error(archive::whatText(message)), message_(message)
    {
    }
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

} // namespace output

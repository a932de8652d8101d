#pragma once

// The message rules live in errors/; the data-access layer names them unqualified.

#include "errors/ErrorText.h"

namespace archive {
using errors::quotedStart;
using errors::whatText;
} // namespace archive

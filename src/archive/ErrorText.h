#pragma once

// The message rules live in errors/ErrorText.h; the loader and the data sets name them
// unqualified through this header until they include that one.

#include "errors/ErrorText.h"

namespace archive {
using errors::quotedStart;
using errors::whatText;
} // namespace archive

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace viewer {

// The text of a size box as a 32-bit integer: optional leading blanks, an optional sign and
// decimal digits, nothing else. Anything else raises ConvertError
// ("''<text>'' is not a valid integer value").
int StrToInt(const QString& text);

} // namespace viewer

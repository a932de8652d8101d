// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace viewer {

// The text of one of the page's scripts built into the program (":/scripts/<name>.js"). A
// script missing from the build raises PageError naming it.
QString scriptResource(const QString& path);

} // namespace viewer

// SPDX-License-Identifier: GPL-3.0-or-later

#include "viewer/PageSupport.h"

#include "viewer/ScriptResource.h"

namespace viewer {

const QString& pageSupportScript()
{
    // Read from the resource on the first call only; later calls return the same string.
    static const QString script = scriptResource(QStringLiteral(":/scripts/PageSupport.js"));
    return script;
}

} // namespace viewer

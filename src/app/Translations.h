// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QCoreApplication;

namespace app {

// The interface is Persian whatever the desktop's language: the toolkit's own words (buttons,
// the print dialog, its questions) from the system's Qt translations, the program's own
// messages from the translation built into it. Answers false when the toolkit's could not be
// loaded (its words then stay English; the program's own are still Persian).
bool installTranslations(QCoreApplication& application);

} // namespace app

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QUrl>
#include <QWebEnginePage>

namespace viewer {

enum class NavigationDecision {
    Load,        // the page goes there (the template itself, or a jump inside it)
    OpenOutside, // the desktop's browser or mail program opens it; the page stays
    Ignore,      // nothing happens
};

// What the page does with a navigation request. The page only ever shows its template:
// loading the template (or reloading it) and jumps to an anchor inside it are allowed; a link
// clicked to the web or to mail opens outside; everything else (forms, other files, frames in
// stored markup, history) is ignored.
NavigationDecision decideNavigation(const QUrl& target, QWebEnginePage::NavigationType type,
                                    bool isMainFrame, const QUrl& templateUrl);

} // namespace viewer

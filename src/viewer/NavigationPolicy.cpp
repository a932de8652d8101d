// SPDX-License-Identifier: GPL-3.0-or-later

#include "viewer/NavigationPolicy.h"

#include <QStringList>

namespace viewer {

namespace {

bool sameDocument(const QUrl& a, const QUrl& b)
{
    return a.adjusted(QUrl::RemoveFragment) == b.adjusted(QUrl::RemoveFragment);
}

bool opensOutside(const QUrl& url)
{
    // Only schemes a desktop hands to a browser or mail program; a file or an unknown scheme
    // in an article could start a local program.
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"),
                                     QStringLiteral("mailto")};
    return schemes.contains(url.scheme().toLower());
}

} // namespace

NavigationDecision decideNavigation(const QUrl& target, QWebEnginePage::NavigationType type,
                                    bool isMainFrame, const QUrl& templateUrl)
{
    if (!isMainFrame)
        return target.scheme() == QLatin1String("about") ? NavigationDecision::Load
                                                         : NavigationDecision::Ignore;
    switch (type) {
    case QWebEnginePage::NavigationTypeTyped:
    case QWebEnginePage::NavigationTypeReload:
        return !templateUrl.isEmpty() && sameDocument(target, templateUrl)
                   ? NavigationDecision::Load
                   : NavigationDecision::Ignore;
    case QWebEnginePage::NavigationTypeLinkClicked:
        if (target.hasFragment() && !templateUrl.isEmpty() && sameDocument(target, templateUrl))
            return NavigationDecision::Load;
        return opensOutside(target) ? NavigationDecision::OpenOutside : NavigationDecision::Ignore;
    default:
        return NavigationDecision::Ignore;
    }
}

} // namespace viewer

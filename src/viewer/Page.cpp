// SPDX-License-Identifier: GPL-3.0-or-later

#include "viewer/Page.h"

#include "viewer/NavigationPolicy.h"

#include <QDesktopServices>
#include <QWebEngineSettings>

namespace viewer {

Page::Page(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent)
{
    // Stored article markup is shown, never run: the page's own scripts are off. Our DOM
    // operations run in the application's isolated world, which this setting does not touch.
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
}

bool Page::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    switch (decideNavigation(url, type, isMainFrame, templateUrl_)) {
    case NavigationDecision::Load:
        return true;
    case NavigationDecision::OpenOutside:
        QDesktopServices::openUrl(url);
        return false;
    case NavigationDecision::Ignore:
        return false;
    }
    return false;
}

} // namespace viewer

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QUrl>
#include <QWebEnginePage>

namespace viewer {

// The page's policy: it shows its template and nothing else. A clicked web or mail link opens
// in the desktop's program while the page stays; other navigations are ignored.
class Page final : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit Page(QWebEngineProfile* profile, QObject* parent = nullptr);

    // The template the page may load; set before loading it.
    void setTemplateUrl(const QUrl& url) { templateUrl_ = url; }
    const QUrl& templateUrl() const { return templateUrl_; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    QUrl templateUrl_;
};

} // namespace viewer

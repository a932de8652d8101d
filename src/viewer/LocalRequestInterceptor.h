// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace viewer {

// Blocks every request of the page that would leave the machine: only file, data, qrc and
// blob addresses load. Stored article markup may name web pictures or styles; they stay out.
class LocalRequestInterceptor final : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    static bool isLocal(const QUrl& url);
};

} // namespace viewer

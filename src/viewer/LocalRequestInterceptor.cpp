// SPDX-License-Identifier: GPL-3.0-or-later

#include "viewer/LocalRequestInterceptor.h"

#include <QStringList>
#include <QUrl>

namespace viewer {

bool LocalRequestInterceptor::isLocal(const QUrl& url)
{
    // The scheme is lower-cased first, so "FILE:" counts as local; a URL with an empty scheme
    // matches none and is blocked.
    static const QStringList schemes{QStringLiteral("file"), QStringLiteral("data"),
                                     QStringLiteral("qrc"), QStringLiteral("blob")};
    return schemes.contains(url.scheme().toLower());
}

void LocalRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    // Blocked requests fail only that resource; the page itself keeps loading.
    if (!isLocal(info.requestUrl()))
        info.block(true);
}

} // namespace viewer
